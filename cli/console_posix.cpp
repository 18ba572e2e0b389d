/* console_posix.cpp -- the command line's edges on Linux: arguments and streams are UTF-8 bytes already */
#include "cli/console.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <system_error>

#include "cli/command_line.h"

namespace cli {

namespace {

// Standard input by read(2): std::cin takes a failed read for the end of the
// input, and a CRC of what came before it would pass for the whole input's. A
// failed read throws the system's reason.
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}

 protected:
  int_type underflow() override {
    ssize_t got;
    do {
      got = read(descriptor_, buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::system_error(errno, std::generic_category());
    if (got == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  int descriptor_;
  char buffer_[1 << 16];
};

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

int RunOnConsole(const std::vector<std::string>& args) {
  DescriptorInput input(STDIN_FILENO);
  std::istream in(&input);
  return RunCommandLine(args, in, std::cout, std::cerr);
}

std::FILE* OpenForReading(const std::string& utf8_path) { return std::fopen(utf8_path.c_str(), "rb"); }

}  // namespace cli
