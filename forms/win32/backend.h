/* backend.h -- what the Win32 backend's sources share, and what its checks may reach */
#ifndef VORELK_FORMS_WIN32_BACKEND_H
#define VORELK_FORMS_WIN32_BACKEND_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace forms {
class TControl;
namespace native {
class Widget;
}

namespace win32 {

// The system's density (LOGPIXELSY of the screen, once the process is
// DPI-aware), and layout lengths at it (forms/placement.h does the arithmetic).
int ScreenDpi();
int Scaled(int layout_pixels);

// The window behind `control`, or behind a backend widget.
HWND HandleOf(const TControl& control);
HWND HandleOfWidget(const native::Widget& widget);

// The controls that live in files of their own (control_window.h); `on_change`
// runs on the user's changes (native.h's CreateWidget).
std::unique_ptr<native::Widget> MakeCheckBox(native::Widget* parent, std::function<void()> on_change);
std::unique_ptr<native::Widget> MakeComboBox(native::Widget* parent, std::function<void()> on_change);
std::unique_ptr<native::Widget> MakeLineView(native::Widget* parent, std::function<void()> on_change);
std::unique_ptr<native::Widget> MakePicture(native::Widget* parent);

// Texts cross into the wide API here; Windows-1252 is the only code page used,
// whatever the system's own.
inline constexpr UINT kCodePage = 1252;
std::wstring WideFromAnsi(std::string_view ansi);
// nullopt when some character has no Windows-1252 code.
std::optional<std::string> AnsiFromWide(std::wstring_view wide);
bool HasAnsiCode(std::wstring_view wide);
// A text from outside (a paste, WM_SETTEXT) under the toolkit's rule (text.h).
std::optional<std::string> PastedTextFromWide(std::wstring_view wide);

// A C++ exception must not unwind through the system's frames (32-bit MinGW
// code cannot): every callback runs its body through Guarded, which keeps the
// first exception, ends the message loop, and lets Run() rethrow it.
void KeepException(std::exception_ptr error) noexcept;

template <class Body>
LRESULT Guarded(Body&& body, LRESULT on_error = 0) noexcept {
  try {
    return body();
  } catch (...) {
    KeepException(std::current_exception());
    return on_error;
  }
}

// A DLL of Windows' own loaded from the system folder only, never from the
// program's folder or the current one, where anyone could drop one of the same
// name; null when it cannot be loaded from there. Every DLL loaded at run time
// is loaded through this.
HMODULE LoadSystemLibrary(const wchar_t* name) noexcept;

// The icon every form shows, once the application has set one (else null).
HICON BigIcon();
HICON SmallIcon();

// Forms tell the application when they come and go, so that the message loop
// can give them dialog keys and a new icon can reach them.
void FormCreated(HWND form);
void FormDestroyed(HWND form);
bool IsForm(HWND window);

// Runs the shortcut (native::AddShortcut) that a key message from the queue
// makes in its form; false when it makes none. The message loop asks this
// before any control sees the key.
bool RunShortcut(const MSG& message);

}  // namespace win32
}  // namespace forms

#endif
