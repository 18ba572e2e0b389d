/* application.cpp -- start-up, the message loop, message boxes and the icon on Win32 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/exception.h"
#include "forms/native.h"
#include "forms/placement.h"
#include "forms/win32/backend.h"

#include <commctrl.h>  // after windows.h, which backend.h brings
#include <objbase.h>

namespace forms::win32 {

namespace {

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

template <class Function>
Function Procedure(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

// COM on the thread of the windows: the accessible objects handed to screen
// readers are reached through it, their calls arriving as this thread's
// messages. Entered once for the program, left as the program ends, after the
// forms, whose objects are disconnected as their windows go.
class ComApartment {
 public:
  ComApartment() = default;
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (leave_) leave_();
  }

  void Enter() noexcept {
    if (tried_) return;
    tried_ = true;
    const HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    const auto enter = Procedure<decltype(&CoInitializeEx)>(ole, "CoInitializeEx");
    // A thread already in COM in the other model (RPC_E_CHANGED_MODE) keeps it,
    // and is not ours to leave.
    if (enter && SUCCEEDED(enter(nullptr, COINIT_APARTMENTTHREADED))) {
      leave_ = Procedure<decltype(&CoUninitialize)>(ole, "CoUninitialize");
    }
  }

 private:
  bool tried_ = false;
  decltype(&CoUninitialize) leave_ = nullptr;
};

// Windows looks for a DLL loaded by name in the program's folder first, and
// before Windows 8 in the current folder too: from now on, in the system
// folder only. Windows 7 without its 2011 update lacks the call; there the
// current folder at least leaves the search.
void SearchDllsInSystemFolderOnly() {
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  const auto set_default =
      Procedure<SetDefaultDirectories>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (set_default && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryW(L"");
}

// What the backend keeps for the program. The application makes it first
// (Prepare), so it is destroyed last, after the forms the application destroys
// at exit, whose windows still report their end here.
struct State {
  ComApartment com;  // first made, so last left
  std::exception_ptr pending;  // from a callback, waiting to leave Run()
  HWND main = nullptr;
  bool running = false;        // a Run() loop is dispatching
  std::vector<HWND> forms;
  Icon big_icon;
  Icon small_icon;
  int dpi = 0;  // the screen's, once read
};

State& Shared() {
  static State state;
  return state;
}

// An opaque `size` x `size` icon, at the system's icon size for the density.
HICON MakeIcon(const TIcon& icon, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top row first, as the rows are written
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) throw Exception("cannot create the icon's bitmap");
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const TColor c = icon.Pixel(x, y, size);
      pixels[y * size + x] = 0xFF000000u | (std::uint32_t{c.red} << 16) |
                             (std::uint32_t{c.green} << 8) | c.blue;
    }
  }
  GdiFlush();
  // An all-clear AND mask: every pixel shows. Its rows are padded to 16 bits.
  const std::vector<BYTE> mask_bits(static_cast<std::size_t>((size + 15) / 16 * 2 * size), 0);
  const HBITMAP mask = CreateBitmap(size, size, 1, 1, mask_bits.data());
  ICONINFO parts{TRUE, 0, 0, mask, color};
  const HICON handle = CreateIconIndirect(&parts);
  DeleteObject(mask);
  DeleteObject(color);
  if (!handle) throw Exception("cannot create the icon");
  return handle;
}

void GiveIcons(HWND form) {
  const State& state = Shared();
  if (!state.big_icon) return;
  SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.big_icon.get()));
  SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.small_icon.get()));
}

}  // namespace

void KeepException(std::exception_ptr error) noexcept {
  State& state = Shared();
  if (!state.pending) state.pending = std::move(error);
  PostQuitMessage(0);
}

int ScreenDpi() {
  State& state = Shared();
  if (!state.dpi) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    state.dpi = dpi > 0 ? dpi : kLayoutDpi;
  }
  return state.dpi;
}

int Scaled(int layout_pixels) { return ScaleToScreen(layout_pixels, ScreenDpi()); }

HICON BigIcon() { return Shared().big_icon.get(); }
HICON SmallIcon() { return Shared().small_icon.get(); }

void FormCreated(HWND form) {
  Shared().forms.push_back(form);
  GiveIcons(form);
}

void FormDestroyed(HWND form) {
  State& state = Shared();
  state.forms.erase(std::remove(state.forms.begin(), state.forms.end(), form), state.forms.end());
  if (form == state.main) {
    state.main = nullptr;
    // Outside the loop (the forms going at exit) there is nothing to end.
    if (state.running) PostQuitMessage(0);
  }
}

bool IsForm(HWND window) {
  const auto& forms = Shared().forms;
  return std::find(forms.begin(), forms.end(), window) != forms.end();
}

}  // namespace forms::win32

namespace forms::native {

void Prepare() { win32::Shared(); }

// Windows knows a program by its executable, whose resources carry its name.
void SetProgramName(const std::string& name) { (void)name; }

void Initialize() {
  // Windows is always there to show a window on: no EDisplayUnavailable here.
  // The backend scales the layout itself, so Windows is told not to stretch the
  // windows as bitmaps, before the density is read (an unaware process may be
  // told 96 whatever the screen).
  win32::SearchDllsInSystemFolderOnly();
  win32::Shared().com.Enter();
  SetProcessDPIAware();
  win32::Shared().dpi = 0;
  win32::ScreenDpi();
  // The common controls come from the system folder (system_library.cpp).
  const auto init_controls = win32::Procedure<decltype(&InitCommonControlsEx)>(
      win32::LoadSystemLibrary(L"comctl32.dll"), "InitCommonControlsEx");
  if (!init_controls) throw Exception("comctl32.dll cannot be loaded from the system folder");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  init_controls(&controls);
}

int Run(Widget& main_form) {
  win32::State& state = win32::Shared();
  state.main = win32::HandleOfWidget(main_form);
  if (!state.main) return 0;
  main_form.Show();
  state.running = true;
  MSG message{};
  BOOL got = 0;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (win32::RunShortcut(message)) continue;
    // Each form gets the dialog keys: Tab, Shift+Tab, arrows within a group, Space.
    const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && win32::IsForm(root) && IsDialogMessageW(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  state.running = false;
  if (state.pending) std::rethrow_exception(std::exchange(state.pending, nullptr));
  // WM_QUIT carries the status given to PostQuitMessage.
  return got == 0 ? static_cast<int>(message.wParam) : 0;
}

void Terminate(int status) { PostQuitMessage(status); }

void SetIcon(const TIcon& icon) {
  win32::State& state = win32::Shared();
  win32::Icon big_icon(win32::MakeIcon(icon, GetSystemMetrics(SM_CXICON)));
  win32::Icon small_icon(win32::MakeIcon(icon, GetSystemMetrics(SM_CXSMICON)));
  // The icons replaced go once no form shows them any more.
  const win32::Icon old_big = std::exchange(state.big_icon, std::move(big_icon));
  const win32::Icon old_small = std::exchange(state.small_icon, std::move(small_icon));
  for (HWND form : state.forms) {
    win32::GiveIcons(form);
    SetClassLongPtrW(form, GCLP_HICON, reinterpret_cast<LONG_PTR>(state.big_icon.get()));
    SetClassLongPtrW(form, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(state.small_icon.get()));
  }
}

void SetClipboardText(const std::string& text) {
  // Lines end in CR LF on this platform's clipboard; a line end given as CR LF
  // already stays one.
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
    crlf += text[i];
  }
  const std::wstring wide = win32::WideFromAnsi(crlf);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return;
  void* place = GlobalLock(memory);
  if (!place) {
    GlobalFree(memory);
    return;
  }
  std::memcpy(place, wide.c_str(), bytes);
  GlobalUnlock(memory);
  // The clipboard needs a window of ours to own it: opened for none, it
  // refuses the data.
  const win32::State& state = win32::Shared();
  HWND owner = state.main && IsWindow(state.main) ? state.main : nullptr;
  if (!owner && !state.forms.empty()) owner = state.forms.front();
  // Another program may hold the clipboard for a moment (a viewer reading it).
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !(opened = OpenClipboard(owner) != FALSE); ++attempt) Sleep(10);
  if (!opened) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the memory once it takes it.
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  CloseClipboard();
}

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  const win32::State& state = win32::Shared();
  const HWND owner = state.main && IsWindow(state.main) ? state.main : GetActiveWindow();
  const std::wstring wide_text = win32::WideFromAnsi(text);
  const std::wstring wide_caption = win32::WideFromAnsi(caption);
  UINT style = MB_OK | MB_SETFOREGROUND;
  if (icon == MessageIcon::kError) style |= MB_ICONERROR;
  if (!owner) style |= MB_TASKMODAL;
  // A null caption is what gives the system's own title for message boxes.
  MessageBoxW(owner, wide_text.c_str(), caption.empty() ? nullptr : wide_caption.c_str(), style);
}

}  // namespace forms::native
