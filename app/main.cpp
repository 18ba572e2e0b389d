/* main.cpp -- vorelk: with arguments, run a command on the console; without, open the CRC calculator's window */
#include <cstdio>
#include <exception>

#include "app/icon.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "forms/application.h"
#include "window/form1.h"

using forms::Application;

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  // The commands never touch the display: no toolkit is started for them.
  if (cli::WantsCommandLine(argc)) return cli::RunOnConsole(cli::ProgramArguments(argc, argv));
  try {
    Application->Initialize();
    Application->SetIcon(kVorelkIcon);
    Application->CreateForm(Form1);
    return Application->Run();
  } catch (const forms::EDisplayUnavailable& e) {
    // Nothing can be shown without a display, and a program that never started
    // must not report success.
    std::fprintf(stderr, "vorelk: %s\n", e.Message().c_str());
    return 1;
  } catch (...) {
    Application->ShowException(std::current_exception());
  }
  return 0;
}
