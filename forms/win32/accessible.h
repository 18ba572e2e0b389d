/* accessible.h -- what the backend's own accessible objects (a list's rows, a picture) share */
#ifndef VORELK_FORMS_WIN32_ACCESSIBLE_H
#define VORELK_FORMS_WIN32_ACCESSIBLE_H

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

}  // namespace forms::win32

#endif
