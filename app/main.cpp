/* main.cpp -- vorelk: open the CRC calculator's window and run until it is closed */
#include <iostream>

#include "app/icon.h"
#include "forms/application.h"
#include "window/form1.h"

using forms::Application;

int main() {
  try {
    Application->Initialize();
    Application->SetIcon(kVorelkIcon);
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const forms::EDisplayUnavailable& e) {
    // Nothing can be shown without a display, and a program that never started
    // must not report success.
    std::cerr << "vorelk: " << e.Message() << '\n';
    return 1;
  } catch (const forms::Exception& e) {
    Application->ShowException(e);
  } catch (const std::exception& e) {
    Application->ShowException(forms::Exception(e.what()));
  } catch (...) {
    Application->ShowException(forms::Exception(""));
  }
  return 0;
}
