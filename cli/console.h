/* console.h -- the process's edges for the command line: its arguments, standard streams and file names */
#ifndef VORELK_CLI_CONSOLE_H
#define VORELK_CLI_CONSOLE_H

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

// The arguments past the program's name, as UTF-8. On Windows they come from
// the UTF-16 command line (wmain), so no character is lost to a code page; a
// lone surrogate is kept as its three bytes, which the readers then refuse.
#ifdef _WIN32
std::vector<std::string> ProgramArguments(int argc, wchar_t** argv);
#else
std::vector<std::string> ProgramArguments(int argc, char** argv);
#endif

// RunCommandLine on the process's standard streams, returning its status. On
// Windows the program is a window program: a stream redirected to a file or a
// pipe is used as inherited, otherwise the parent's console, if there is one,
// is attached for the output (UTF-16 to the console, UTF-8 to the rest).
int RunOnConsole(const std::vector<std::string>& args);

// Opens a file named in UTF-8 for reading bytes; null with errno set otherwise.
std::FILE* OpenForReading(const std::string& utf8_path);

}  // namespace cli

#endif
