/* console_posix.cpp -- the command line's edges on Linux: arguments and streams are UTF-8 bytes already */
#include "cli/console.h"

#include <iostream>

#include "cli/command_line.h"

namespace cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

int RunOnConsole(const std::vector<std::string>& args) {
  return RunCommandLine(args, std::cin, std::cout, std::cerr);
}

std::FILE* OpenForReading(const std::string& utf8_path) { return std::fopen(utf8_path.c_str(), "rb"); }

}  // namespace cli
