/* application.h -- the application object: start, main form, message loop, messages */
#ifndef VORELK_FORMS_APPLICATION_H
#define VORELK_FORMS_APPLICATION_H

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/clipboard.h"
#include "forms/controls.h"
#include "forms/exception.h"
#include "forms/icon.h"

namespace forms {

// Message box buttons: OK only. Windows' own MB_OK has the same value, so a
// file that includes <windows.h> may pass either.
inline constexpr unsigned kMessageBoxOk = 0;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Connects to the window system, naming the program by its Title; throws
  // EDisplayUnavailable when it cannot.
  void Initialize();

  // Creates a form of class T owned by the application and stores it in `form`;
  // the first form created is the main form.
  template <class T>
  void CreateForm(T*& form) {
    auto created = std::make_unique<T>(this);
    form = created.get();
    AddForm(std::move(created));
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form and dispatches events until it is closed or Terminate is
  // called; returns the status given to Terminate, 0 when the form was closed.
  // `main` returns what this returns.
  int Run();
  // Asks Run to return `status` once the event being handled is done: the caller
  // returns as usual, and the forms stay until the application goes.
  void Terminate(int status);

  // The message of `e` in a modal error box.
  void ShowException(const Exception& e);
  // Shows an exception caught anywhere: a standard exception by its message,
  // anything else as an Exception with an empty message.
  void ShowException(std::exception_ptr e);
  // A modal box with `text` (Windows-1252) and one OK button. With no caption of
  // its own the title is the platform's default for message boxes.
  //
  // <windows.h> makes MessageBox a macro, MessageBoxW or MessageBoxA: the
  // member keeps its name whatever was included before, and where the macro is
  // in force a call, read as one of those, still reaches it.
#pragma push_macro("MessageBox")
#undef MessageBox
  int MessageBox(std::string_view text, std::string_view caption = {}, unsigned flags = kMessageBoxOk);
#ifdef _WIN32
  int MessageBoxW(std::string_view text, std::string_view caption = {}, unsigned flags = kMessageBoxOk) {
    return MessageBox(text, caption, flags);
  }
  int MessageBoxA(std::string_view text, std::string_view caption = {}, unsigned flags = kMessageBoxOk) {
    return MessageBox(text, caption, flags);
  }
#endif
#pragma pop_macro("MessageBox")

  const std::string& Title() const { return title_; }
  // Throws an Exception unless every row is 32 hexadecimal digits.
  void SetIcon(const TIcon& icon);

 private:
  void AddForm(std::unique_ptr<TForm> form);

  std::string title_ = "vorelk";
  std::vector<std::unique_ptr<TForm>> forms_;
};

// Puts `text` (Windows-1252, lines ending in "\n") on the clipboard as plain
// text, as a field's copy does. A text past kClipboardMaxBytes (clipboard.h)
// is not copied and TooLarge is returned, for the caller to say so
// (CopyTooLargeMessage); the clipboard keeps what it held.
TCopyResult CopyToClipboard(std::string_view text);

// The single application object.
extern TApplication* Application;

}  // namespace forms

#endif
