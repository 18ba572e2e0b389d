/* accessible.cpp -- the backend's own accessible objects: the library loaded on demand, child ids, the base and the keeper */
#include "forms/win32/accessible.h"

#include <commctrl.h>  // after windows.h, which accessible.h brings

namespace forms::win32 {

namespace {

template <class Function>
void Load(HMODULE module, const char* name, Function& function) {
  // Ends null both when the DLL did not load and when it lacks the name, so one null test per
  // pointer covers either failure.
  function = module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                    : nullptr;
}

}  // namespace

const AccessibilityLibrary& Accessibility() {
  // A function-local static runs its initialiser once, even if two threads arrive together, so the
  // loading happens on the first call and a failure is kept, not retried.
  static const AccessibilityLibrary library = [] {
    AccessibilityLibrary l;
    const HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    const HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
    const HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    Load(oleacc, "CreateStdAccessibleObject", l.create_standard);
    Load(oleacc, "LresultFromObject", l.lresult_from_object);
    Load(oleaut, "SysAllocStringLen", l.alloc_string);
    Load(oleaut, "SysFreeString", l.free_string);
    Load(ole, "CoDisconnectObject", l.disconnect);
    // All five or nothing: KeptAccessible and Disconnect call through these pointers without
    // testing them, so a caller has to check this flag before asking for an object.
    l.ready = l.create_standard && l.lresult_from_object && l.alloc_string && l.free_string && l.disconnect;
    return l;
  }();
  return library;
}

std::optional<LONG> ChildId(const VARIANT& child) {
  switch (child.vt) {
    case VT_EMPTY:
      return CHILDID_SELF;
    case VT_I4:
      return child.lVal;
    case VT_I2:
      return child.iVal;
    case VT_BYREF | VT_I4:
      if (!child.plVal) return std::nullopt;
      return *child.plVal;
    case VT_BYREF | VT_VARIANT:
      // Refusing a reference inside a reference bounds the recursion at one level: a VARIANT
      // pointing to a VT_I4 of 3 gives 3, one pointing to a VT_BYREF | VT_I4 gives nullopt.
      if (!child.pvarVal || (child.pvarVal->vt & VT_BYREF)) return std::nullopt;
      return ChildId(*child.pvarVal);
    default:
      return std::nullopt;
  }
}

VARIANT Self() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

void WindowAccessible::Disconnect() noexcept {
  if (defunct_) return;
  // Set before the calls below, so a call that comes back in meanwhile is turned away by Guard,
  // and a second Disconnect returns at once.
  defunct_ = true;
  Accessibility().disconnect(static_cast<IAccessible*>(this), 0);
  standard_->Release();
  standard_ = nullptr;
}

// Disconnect leaves standard_ null; it is still held here when KeptAccessible gives the object up
// before any window kept it.
WindowAccessible::~WindowAccessible() {
  if (standard_) standard_->Release();
}

HRESULT STDMETHODCALLTYPE WindowAccessible::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // Both bases carry an IUnknown, and COM compares objects by that pointer, so it must be the same
  // one each time: the IAccessible side.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
  } else if (iid == __uuidof(IOleWindow)) {
    *object = static_cast<IOleWindow*>(this);
  } else {
    // No enumerator of children: a reader then asks for them by number.
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE WindowAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE WindowAccessible::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  // The count comes from the local copy, as the object may already be deleted.
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE WindowAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WindowAccessible::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return S_OK;
}

namespace {

constexpr UINT_PTR kKeeper = 0x56414343;  // 'VACC'
constexpr wchar_t kKept[] = L"vorelk.Accessible";

LRESULT CALLBACK Keeper(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
  // The last message a window gets, so the object stays findable until then. Disconnect needs the
  // keeper's reference still held; Release may delete the object, so nothing touches it
  // afterwards.
  if (message == WM_NCDESTROY) {
    auto* object = reinterpret_cast<WindowAccessible*>(data);
    RemoveWindowSubclass(window, Keeper, id);
    RemovePropW(window, kKept);
    object->Disconnect();
    object->Release();
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

// Call it on the window's own thread, as SetWindowSubclass does not work across threads.
WindowAccessible* KeptAccessible(HWND window, WindowAccessible* (*make)(HWND window, IAccessible* standard)) {
  if (auto* kept = static_cast<WindowAccessible*>(GetPropW(window, kKept))) return kept;
  IAccessible* standard = nullptr;
  if (FAILED(Accessibility().create_standard(window, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&standard))) ||
      !standard) {
    return nullptr;
  }
  WindowAccessible* object = make(window, standard);
  if (!object) {
    // Ownership of the system's object passes only to an object that was made; from then on,
    // releasing that object frees both.
    standard->Release();
    return nullptr;
  }
  // The reference the object is made with is the keeper's.
  if (!SetPropW(window, kKept, object)) {
    object->Release();
    return nullptr;
  }
  if (!SetWindowSubclass(window, Keeper, kKeeper, reinterpret_cast<DWORD_PTR>(object))) {
    // The property goes first, or a later call would find a pointer to a deleted object.
    RemovePropW(window, kKept);
    object->Release();
    return nullptr;
  }
  return object;
}

}  // namespace forms::win32
