/* application.cpp -- the application object */
#include "forms/application.h"

#include "forms/native.h"

namespace forms {

namespace {
TApplication the_application;
}  // namespace

TApplication* Application = &the_application;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // The main form goes last, as it was made first.
  while (!forms_.empty()) forms_.pop_back();
}

void TApplication::Initialize() { native::Initialize(); }

void TApplication::AddForm(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::Run() {
  if (TForm* main = MainForm()) native::Run(main->Native());
}

void TApplication::ShowException(const Exception& e) {
  native::ShowMessageBox(e.Message(), title_, native::MessageIcon::kError);
}

void TApplication::ShowException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception& shown) {
    ShowException(shown);
  } catch (const std::exception& standard) {
    ShowException(Exception(standard.what()));
  } catch (...) {
    ShowException(Exception(""));
  }
}

int TApplication::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  (void)flags;  // OK is the only button this toolkit offers
  native::ShowMessageBox(std::string(text), std::string(caption), native::MessageIcon::kPlain);
  return 1;  // OK
}

void TApplication::SetIcon(const TIcon& icon) { native::SetIcon(icon); }

}  // namespace forms
