/* accessible.h -- what the backend's own accessible objects (a list's rows, a picture) share */
#ifndef VORELK_FORMS_WIN32_ACCESSIBLE_H
#define VORELK_FORMS_WIN32_ACCESSIBLE_H

#include <new>
#include <optional>

#include "forms/win32/backend.h"

#include <ole2.h>  // after windows.h, which backend.h brings
#include <oleacc.h>

namespace forms::win32 {

// The accessibility library is loaded when a screen reader first asks, so a
// program that is never read loads none of it; COM is the application's,
// entered as it starts. The program imports none of these DLLs: every call
// goes through here.
struct AccessibilityLibrary {
  decltype(&CreateStdAccessibleObject) create_standard = nullptr;
  decltype(&LresultFromObject) lresult_from_object = nullptr;
  decltype(&SysAllocStringLen) alloc_string = nullptr;
  decltype(&SysFreeString) free_string = nullptr;
  decltype(&CoDisconnectObject) disconnect = nullptr;
  bool ready = false;
};
const AccessibilityLibrary& Accessibility();

// A child id as MSAA servers read it: VT_EMPTY is the object itself, VT_I2
// and VT_I4 are numbers, and a VT_I4 or one of these variants given by
// reference is followed, once. Anything else names nothing.
std::optional<LONG> ChildId(const VARIANT& child);

// CHILDID_SELF as the system's object is asked it.
VARIANT Self();

inline bool IsSelf(const VARIANT& child) { return ChildId(child) == CHILDID_SELF; }

// What the backend's own accessible objects share: COM's counting and
// interfaces, the window behind the object, the system's object for that
// window (owned, asked for what the object does not answer itself), the
// cut-off when the window goes, and the guard every call runs through. A
// kind of object adds IAccessible's own methods.
class WindowAccessible : public IAccessible, public IOleWindow {
 public:
  WindowAccessible(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}
  WindowAccessible(const WindowAccessible&) = delete;
  WindowAccessible& operator=(const WindowAccessible&) = delete;

  // The window is going: every client, in this process or another, is cut
  // off, and a call still reaching the object (a direct pointer held here)
  // is told it is not connected.
  void Disconnect() noexcept;

  // --- IUnknown ---
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // --- IDispatch: readers call IAccessible's methods directly ---
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // --- IOleWindow: the window behind the object ---
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 protected:
  virtual ~WindowAccessible();

  // Every call is a boundary: nothing thrown leaves it, and a window gone
  // since the object was made answers that it is gone.
  template <class Body>
  HRESULT Guard(Body&& body) noexcept {
    try {
      if (defunct_ || !IsWindow(window_)) return CO_E_OBJNOTCONNECTED;
      return body();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

  HWND window_;
  IAccessible* standard_;  // the system's object for the window, owned; null once defunct

 private:
  LONG references_ = 1;
  bool defunct_ = false;
};

// A window keeps its one object from the first time a reader asks to the end
// of the window: a property of the window finds it, and a subclass of its own
// holds its reference and cuts every client off as the window is destroyed.
// Every reader, and every question, then meets the same object. Made by
// `make` on the first call; null when none can be made. A window has one
// kind of object (its rows, or its picture's).
WindowAccessible* KeptAccessible(HWND window, WindowAccessible* (*make)(HWND window, IAccessible* standard));

template <class T>
T* Kept(HWND window) {
  return static_cast<T*>(KeptAccessible(window, [](HWND w, IAccessible* standard) {
    return static_cast<WindowAccessible*>(new (std::nothrow) T(w, standard));
  }));
}

}  // namespace forms::win32

#endif
