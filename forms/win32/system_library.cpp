/* system_library.cpp -- Windows' own DLLs, loaded from the system folder only */
#include <cwchar>

#include "forms/win32/backend.h"

#include <commctrl.h>  // after windows.h, which backend.h brings

namespace forms::win32 {

HMODULE LoadSystemLibrary(const wchar_t* name) noexcept {
  // A bare name only: a path would be loaded from wherever it points.
  if (!name || !*name || std::wcspbrk(name, L"\\/:")) return nullptr;
  if (const HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  // Windows 7 without its 2011 update refuses the flag: the full path then,
  // the DLL's own dependencies looked for beside it first.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t path[MAX_PATH];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  const std::size_t length = std::wcslen(name);
  if (folder == 0 || folder >= MAX_PATH || length >= MAX_PATH - folder - 1) return nullptr;
  path[folder] = L'\\';
  std::wmemcpy(path + folder + 1, name, length + 1);
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

namespace {

// The common controls' subclassing, which the backend's controls are built
// on. comctl32.dll is not among the DLLs Windows always takes from its own
// folder (the known DLLs): imported, it would be looked for beside the
// program first, before any of the program's code runs. So the program does
// not import it; these calls load it from the system folder on first use.
struct CommonControls {
  decltype(&::SetWindowSubclass) set_subclass = nullptr;
  decltype(&::RemoveWindowSubclass) remove_subclass = nullptr;
  decltype(&::DefSubclassProc) next_procedure = nullptr;
};

template <class Function>
Function Procedure(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

const CommonControls& Comctl() {
  static const CommonControls controls = [] {
    const HMODULE module = LoadSystemLibrary(L"comctl32.dll");
    CommonControls c;
    c.set_subclass = Procedure<decltype(c.set_subclass)>(module, "SetWindowSubclass");
    c.remove_subclass = Procedure<decltype(c.remove_subclass)>(module, "RemoveWindowSubclass");
    c.next_procedure = Procedure<decltype(c.next_procedure)>(module, "DefSubclassProc");
    return c;
  }();
  return controls;
}

}  // namespace
}  // namespace forms::win32

// The names <commctrl.h> declares, so that the controls' sources call them as
// usual: each forwards to the system folder's comctl32.
extern "C" {

BOOL WINAPI SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  const auto set = forms::win32::Comctl().set_subclass;
  return set ? set(window, procedure, id, data) : FALSE;
}

BOOL WINAPI RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  const auto remove = forms::win32::Comctl().remove_subclass;
  return remove ? remove(window, procedure, id) : FALSE;
}

// Reached only from a subclass that SetWindowSubclass installed, so through
// a comctl32 that was loaded.
LRESULT WINAPI DefSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto next = forms::win32::Comctl().next_procedure;
  return next ? next(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

}  // extern "C"
