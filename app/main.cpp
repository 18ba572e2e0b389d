/* main.cpp -- vorelk: open the CRC calculator's window and run until it is closed */
#include <cstdio>
#include <exception>

#include "app/icon.h"
#include "forms/application.h"
#include "window/form1.h"

using forms::Application;

int main() {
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
