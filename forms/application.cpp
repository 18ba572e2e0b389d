/* application.cpp -- the application object */
#include "forms/application.h"

#include <algorithm>
#include <string>

#include "forms/native.h"

namespace forms {

namespace {

TApplication the_application;

// Every backend reads the rows through TIcon::Pixel, which trusts their shape.
void CheckIcon(const TIcon& icon) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (std::size_t y = 0; y < icon.rows.size(); ++y) {
    const std::string_view row = icon.rows[y];
    if (row.size() != TIcon::kSize || !std::all_of(row.begin(), row.end(), hex)) {
      throw Exception("icon row " + std::to_string(y) + " is not " +
                      std::to_string(TIcon::kSize) + " hexadecimal digits");
    }
  }
}

}  // namespace

TApplication* Application = &the_application;

TApplication::TApplication() : TComponent(nullptr) {
  // Made before this object is complete, the backend's state is destroyed after
  // it, and so after the forms this destroys at the program's end.
  native::Prepare();
}

TApplication::~TApplication() {
  // The main form goes last, as it was made first.
  while (!forms_.empty()) forms_.pop_back();
}

void TApplication::Initialize() {
  native::SetProgramName(title_);
  native::Initialize();
}

void TApplication::AddForm(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

int TApplication::Run() {
  TForm* main = MainForm();
  return main ? native::Run(main->Native()) : 0;
}

void TApplication::Terminate(int status) { native::Terminate(status); }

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

void TApplication::SetIcon(const TIcon& icon) {
  CheckIcon(icon);
  native::SetIcon(icon);
}

TCopyResult CopyToClipboard(std::string_view text) {
  if (!FitsClipboard(text)) return TCopyResult::TooLarge;
  native::SetClipboardText(std::string(text));
  return TCopyResult::Copied;
}

}  // namespace forms
