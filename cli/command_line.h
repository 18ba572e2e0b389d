/* command_line.h -- vorelk's commands without a window: crc, division, identify, --help, --version */
#ifndef VORELK_CLI_COMMAND_LINE_H
#define VORELK_CLI_COMMAND_LINE_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Exit statuses, as GNU tools use them.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;  // a file or a stream could not be read or written
inline constexpr int kUsage = 2;    // the arguments are wrong, or ask for what is refused

// The program runs its commands, not its window, when it is given any argument.
inline bool WantsCommandLine(int argc) { return argc > 1; }

// The commands hold the message whole for these two; crc streams any size.
// A division's copy writes a line per character, so its bound is the lower.
inline constexpr std::size_t kMaxDivisionBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxIdentifyBytes = std::size_t{64} << 20;

// Runs one command. `args` are the program's arguments past its name, UTF-8.
// Everything written to `out` and `err` is UTF-8 (calc's Windows-1252 texts are
// converted on the way out); `in` is read as bytes, for the input "-". A refusal
// is one line on `err`. Never throws.
int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace cli

#endif
