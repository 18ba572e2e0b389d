/* accessible.cpp -- the accessibility library loaded on demand, and child ids as MSAA servers read them */
#include "forms/win32/accessible.h"

namespace forms::win32 {

namespace {

template <class Function>
void Load(HMODULE module, const char* name, Function& function) {
  function = module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                    : nullptr;
}

}  // namespace

const AccessibilityLibrary& Accessibility() {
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

}  // namespace forms::win32
