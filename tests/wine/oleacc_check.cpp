/* oleacc_check.cpp -- the built vorelk.exe read and driven as a Windows screen reader does, through oleacc
 *   usage: oleacc_check VORELK_EXE
 *
 * Starts the program as a process of its own and, through the accessible objects
 * oleacc makes for its windows: reads every control's role, name, states and
 * value; sets Edit1's text; checks an option and presses calcul by their default
 * actions; then reads the refusal's box and presses its OK. Prints one line a
 * check and exits non-zero when one failed. Every wait has a deadline and ends as
 * soon as its condition holds.
 *
 * Wine's oleacc answers less than Windows' (the Gap list below). Under Wine, and
 * only there, where it gives one of those generic answers, the native fact
 * Windows' oleacc makes its answer from is checked instead, and a "note" line
 * says so; anywhere else such an answer fails.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kDeadlineMs = 20000;  // for anything the program must do

int failures = 0;

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
}

// A text in messages, its blanks, tabs and line breaks visible.
std::string Quoted(std::wstring_view text) {
  std::string out = "'";
  for (const wchar_t c : text) {
    if (c == L'\t') out += "\\t";
    else if (c == L'\n') out += "\\n";
    else if (c == L'\r') out += "\\r";
    else out += Utf8(std::wstring_view(&c, 1));
  }
  return out + "'";
}

bool Check(bool condition, const std::string& what) {
  std::printf("%s%s\n", condition ? "ok   " : "FAIL ", what.c_str());
  std::fflush(stdout);
  if (!condition) ++failures;
  return condition;
}

// A text read against the one wanted; what was read is shown when they differ.
bool CheckText(const std::wstring& got, const std::wstring& want, const std::string& what) {
  return Check(got == want, got == want ? what : what + " (got " + Quoted(got) + ")");
}

// Polls `condition` until it holds or the deadline passes; returns its last answer.
// Messages are pumped meanwhile: the program's events reach the hook through them.
bool WaitFor(const std::function<bool()>& condition, DWORD deadline_ms = kDeadlineMs) {
  const ULONGLONG end = GetTickCount64() + deadline_ms;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (condition()) return true;
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// --- Events a screen reader hears ----------------------------------------------------------

// The live-region changes and name changes of client objects raised by the
// program's windows, by the window that raised them.
std::vector<HWND> live_changes;
std::vector<HWND> name_changes;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (object != OBJID_CLIENT || child != CHILDID_SELF) return;
  if (event == EVENT_OBJECT_LIVEREGIONCHANGED) live_changes.push_back(hwnd);
  if (event == EVENT_OBJECT_NAMECHANGE) name_changes.push_back(hwnd);
}

std::size_t LiveChangesFrom(HWND hwnd) {
  return static_cast<std::size_t>(std::count(live_changes.begin(), live_changes.end(), hwnd));
}
std::size_t NameChangesFrom(HWND hwnd) {
  return static_cast<std::size_t>(std::count(name_changes.begin(), name_changes.end(), hwnd));
}

// --- What Wine's oleacc does not answer ---------------------------------------------------

// Wine exports this from its ntdll; Windows' has no such function.
const bool kUnderWine =
    GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;

enum class Gap { WindowObject, Role, CheckedState, DefaultAction, LabelName, ComboValue, Count };

// What Wine's oleacc (8.0) answers where Windows' gives more, and what is read in its place.
constexpr const char* kGapNotes[] = {
    "Wine's oleacc answers E_NOTIMPL for everything an OBJID_WINDOW object is asked: the frame is "
    "read from its OBJID_CLIENT object alone",
    "Wine's oleacc gives ROLE_SYSTEM_CLIENT to BUTTON, STATIC and dialog windows: their class and "
    "style, from which Windows' oleacc takes the role, are checked in its place",
    "Wine's oleacc never reports STATE_SYSTEM_CHECKED: an option's check is read with BM_GETCHECK",
    "Wine's oleacc offers no default action (S_FALSE) and answers E_NOTIMPL to accDoDefaultAction: "
    "the button is sent the click its default action makes on Windows, a BM_CLICK, in its place",
    "Wine's oleacc names only edits after the label before them, a drop-down list by the item it shows "
    "and a list by nothing: the STATIC just before them in the z-order, whose text Windows' oleacc "
    "names them by, is read in its place",
    "Wine's oleacc gives a drop-down list no value: its window text, the item shown, from which "
    "Windows' oleacc takes the value, is read in its place",
};
static_assert(sizeof kGapNotes / sizeof *kGapNotes == static_cast<std::size_t>(Gap::Count));

// Whether a generic answer is Wine's known gap; says so once a run.
bool WineGap(Gap gap) {
  if (!kUnderWine) return false;
  static bool said[static_cast<int>(Gap::Count)] = {};
  bool& once = said[static_cast<int>(gap)];
  if (!once) std::printf("note %s\n", kGapNotes[static_cast<int>(gap)]);
  once = true;
  return true;
}

// --- Accessible objects -------------------------------------------------------------------

// IAccessible's IID from the header: 64-bit MinGW's liboleacc.a lists
// IID_IAccessible as a function, and a program linked with it reads the bytes
// of an import thunk for the GUID, which oleacc refuses (E_NOINTERFACE).
const IID kIAccessible = __uuidof(IAccessible);

VARIANT Self() {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = CHILDID_SELF;
  return id;
}

struct TextAnswer {
  HRESULT hr = E_FAIL;
  std::wstring text;  // empty when none was given (S_FALSE or a null string)
};

struct NumberAnswer {
  HRESULT hr = E_FAIL;
  long value = 0;
};

// One window's accessible object, OBJID_CLIENT or OBJID_WINDOW.
class Accessible {
 public:
  Accessible(HWND hwnd, LONG object)
      : made_(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(object), kIAccessible,
                                         reinterpret_cast<void**>(&object_))) {}
  Accessible(Accessible&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), made_(other.made_) {}
  Accessible& operator=(Accessible&&) = delete;
  ~Accessible() {
    if (object_) object_->Release();
  }

  HRESULT Made() const { return made_; }

  TextAnswer Name() const { return Text(&IAccessible::get_accName); }
  TextAnswer Value() const { return Text(&IAccessible::get_accValue); }
  TextAnswer DefaultAction() const { return Text(&IAccessible::get_accDefaultAction); }
  TextAnswer Description() const { return Text(&IAccessible::get_accDescription); }
  NumberAnswer Role() const { return Number(&IAccessible::get_accRole); }
  NumberAnswer State() const { return Number(&IAccessible::get_accState); }
  HRESULT DoDefaultAction() const { return object_ ? object_->accDoDefaultAction(Self()) : E_POINTER; }
  HRESULT SetValue(const std::wstring& value) const {
    if (!object_) return E_POINTER;
    BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    const HRESULT hr = object_->put_accValue(Self(), text);
    SysFreeString(text);
    return hr;
  }

  long ChildCount() const {
    long count = 0;
    return object_ && SUCCEEDED(object_->get_accChildCount(&count)) ? count : -1;
  }
  HRESULT CountResult() const {
    long count = 0;
    return object_ ? object_->get_accChildCount(&count) : E_POINTER;
  }
  // What COM compares objects by: one object gives one IUnknown, through
  // whichever proxy it came.
  const void* Identity() const {
    IUnknown* unknown = nullptr;
    if (!object_ || FAILED(object_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)))) {
      return nullptr;
    }
    unknown->Release();  // still held through object_
    return unknown;
  }
  // The role and the name `child` gives, as the server reads the variant.
  std::pair<HRESULT, long> RoleOf(const VARIANT& child) const {
    if (!object_) return {E_POINTER, -1};
    VARIANT role;
    VariantInit(&role);
    const HRESULT hr = object_->get_accRole(child, &role);
    const long value = SUCCEEDED(hr) && role.vt == VT_I4 ? role.lVal : -1;
    VariantClear(&role);
    return {hr, value};
  }
  std::wstring NameOf(const VARIANT& child) const {
    BSTR text = nullptr;
    const HRESULT hr = object_ ? object_->get_accName(child, &text) : E_POINTER;
    std::wstring name = SUCCEEDED(hr) && text ? std::wstring(text, SysStringLen(text)) : L"(error " + std::to_wstring(hr) + L")";
    SysFreeString(text);
    return name;
  }
  // A simple child's name, by its number.
  std::wstring ChildName(long id) const {
    if (!object_) return L"(no object)";
    VARIANT child = Self();
    child.lVal = id;
    BSTR text = nullptr;
    const HRESULT hr = object_->get_accName(child, &text);
    std::wstring name = SUCCEEDED(hr) && text ? std::wstring(text, SysStringLen(text)) : L"(no name)";
    SysFreeString(text);
    return name;
  }
  // The selected child's number, or -1.
  long Selection() const {
    VARIANT selected;
    VariantInit(&selected);
    if (!object_ || object_->get_accSelection(&selected) != S_OK || selected.vt != VT_I4) {
      VariantClear(&selected);
      return -1;
    }
    return selected.lVal;
  }

  // The windows of the children, in the order oleacc gives them.
  std::vector<HWND> ChildWindows() const {
    long count = 0;
    if (!object_ || FAILED(object_->get_accChildCount(&count)) || count <= 0) return {};
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long got = 0;
    std::vector<HWND> windows;
    if (FAILED(AccessibleChildren(object_, 0, count, children.data(), &got))) return {};
    for (long i = 0; i < got; ++i) {
      VARIANT& child = children[static_cast<std::size_t>(i)];
      if (child.vt == VT_DISPATCH && child.pdispVal) {
        IAccessible* accessible = nullptr;
        HWND hwnd = nullptr;
        if (SUCCEEDED(child.pdispVal->QueryInterface(kIAccessible, reinterpret_cast<void**>(&accessible)))) {
          WindowFromAccessibleObject(accessible, &hwnd);
          accessible->Release();
        }
        windows.push_back(hwnd);
      }
      VariantClear(&child);
    }
    return windows;
  }

 private:
  TextAnswer Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
    TextAnswer answer;
    if (!object_) return answer;
    BSTR text = nullptr;
    answer.hr = (object_->*get)(Self(), &text);
    if (SUCCEEDED(answer.hr) && text) answer.text.assign(text, SysStringLen(text));
    SysFreeString(text);
    return answer;
  }

  NumberAnswer Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) const {
    NumberAnswer answer;
    if (!object_) return answer;
    VARIANT value;
    VariantInit(&value);
    answer.hr = (object_->*get)(Self(), &value);
    if (SUCCEEDED(answer.hr) && value.vt == VT_I4) answer.value = value.lVal;
    else if (SUCCEEDED(answer.hr)) answer.hr = E_UNEXPECTED;  // a role given as a string
    VariantClear(&value);
    return answer;
  }

  IAccessible* object_ = nullptr;  // before made_, whose making fills it
  HRESULT made_ = E_FAIL;
};

Accessible Client(HWND hwnd) { return Accessible(hwnd, OBJID_CLIENT); }

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
  return text;
}

std::string RoleText(long role) {
  wchar_t text[80] = L"";
  GetRoleTextW(static_cast<DWORD>(role), text, 80);
  return Utf8(text) + " (" + std::to_string(role) + ")";
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return name;
}

LONG_PTR StyleOf(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_STYLE); }

std::wstring WindowText(HWND hwnd) {
  wchar_t text[512] = L"";
  // With a timeout: a program stuck in a handler fails the check instead of hanging it.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                           kDeadlineMs, &length)) {
    return L"(no answer)";
  }
  return std::wstring(text, length);
}

// --- The program --------------------------------------------------------------------------

class Program {
 public:
  explicit Program(const std::wstring& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command_line = L"\"" + exe + L"\"";
    if (CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info_)) {
      CloseHandle(info_.hThread);
      started_ = true;
    } else {
      error_ = GetLastError();
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, kDeadlineMs);
    }
    CloseHandle(info_.hProcess);
  }

  bool Started() const { return started_; }
  DWORD Error() const { return error_; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

  // The status it ended with, or a message when it did not end in time.
  std::string WaitExit() const {
    if (WaitForSingleObject(info_.hProcess, kDeadlineMs) != WAIT_OBJECT_0) return "still running";
    DWORD status = 0;
    GetExitCodeProcess(info_.hProcess, &status);
    return std::to_string(status);
  }

  // A visible top-level window of the program of the class given, or null.
  HWND TopLevel(const wchar_t* window_class) const {
    Search search{info_.dwProcessId, window_class, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  struct Search {
    DWORD process;
    const wchar_t* window_class;
    HWND found;
  };
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != search->process || !IsWindowVisible(hwnd) || ClassOf(hwnd) != search->window_class) {
      return TRUE;
    }
    search->found = hwnd;
    return FALSE;
  }

  PROCESS_INFORMATION info_{};
  bool started_ = false;
  DWORD error_ = 0;
};

// --- What each kind of control should say -------------------------------------------------

enum class Kind { Frame, Panel, Label, Option, Field, PushButton, CheckBox, DropDown, LineView, Picture };

bool TextStatic(LONG_PTR style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT: case SS_CENTER: case SS_RIGHT: case SS_SIMPLE: case SS_LEFTNOWORDWRAP:
      return true;
    default:
      return false;
  }
}
bool RadioButton(LONG_PTR style) {
  const LONG_PTR type = style & BS_TYPEMASK;
  return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
}
bool PushButton(LONG_PTR style) {
  const LONG_PTR type = style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}
bool CheckBoxStyle(LONG_PTR style) {
  const LONG_PTR type = style & BS_TYPEMASK;
  return type == BS_AUTOCHECKBOX || type == BS_CHECKBOX;
}
bool DropDownList(LONG_PTR style) { return (style & 0x3) == CBS_DROPDOWNLIST; }
// A list that keeps no rows: its rows are read through the program's own object.
bool RowlessList(LONG_PTR style) { return (style & LBS_NODATA) != 0; }
bool AnyStyle(LONG_PTR) { return true; }

struct Traits {
  const char* what;
  long role;                       // what Windows' oleacc answers for the client object
  const wchar_t* window_class;     // the native control behind it
  bool (*style_fits)(LONG_PTR);    // the styles Windows' oleacc gives that role to
  bool focusable;
  bool acts;                       // has a default action
};

const Traits& TraitsOf(Kind kind) {
  // The form and the panels are windows of the program's own classes, which
  // oleacc knows nothing of: plain clients.
  static const Traits kTraits[] = {
      {"frame", ROLE_SYSTEM_CLIENT, L"VorelkForm", AnyStyle, false, false},
      {"panel", ROLE_SYSTEM_CLIENT, L"VorelkPanel", AnyStyle, false, false},
      {"label", ROLE_SYSTEM_STATICTEXT, L"Static", TextStatic, false, false},
      {"option", ROLE_SYSTEM_RADIOBUTTON, L"Button", RadioButton, true, true},
      {"field", ROLE_SYSTEM_TEXT, L"Edit", AnyStyle, true, false},
      {"push button", ROLE_SYSTEM_PUSHBUTTON, L"Button", PushButton, true, true},
      {"check box", ROLE_SYSTEM_CHECKBUTTON, L"Button", CheckBoxStyle, true, true},
      {"drop-down list", ROLE_SYSTEM_COMBOBOX, L"ComboBox", DropDownList, true, false},
      {"line view", ROLE_SYSTEM_LIST, L"ListBox", RowlessList, true, false},
      // The program's own window, its object the program's own.
      {"picture", ROLE_SYSTEM_GRAPHIC, L"VorelkPicture", AnyStyle, true, false},
  };
  return kTraits[static_cast<int>(kind)];
}

bool NativeFits(HWND hwnd, const Traits& traits) {
  return lstrcmpiW(ClassOf(hwnd).c_str(), traits.window_class) == 0 && traits.style_fits(StyleOf(hwnd));
}

// The role oleacc gives `hwnd`'s client object is the one its kind has.
void CheckRole(HWND hwnd, Kind kind, const std::string& who) {
  const Traits& traits = TraitsOf(kind);
  Check(NativeFits(hwnd, traits), who + " is a native " + Utf8(traits.window_class) + " of a fitting style");
  const NumberAnswer role = Client(hwnd).Role();
  if (role.hr == S_OK && role.value == traits.role) {
    Check(true, who + " has the role " + RoleText(traits.role));
  } else if (role.hr == S_OK && role.value == ROLE_SYSTEM_CLIENT && WineGap(Gap::Role)) {
    // The native check above stands for it.
  } else {
    Check(false, who + " has the role " + RoleText(traits.role) + ", not " +
                     (role.hr == S_OK ? RoleText(role.value) : "no role"));
  }
}

bool HasState(HWND hwnd, long state) { return (Client(hwnd).State().value & state) != 0; }

// Whether the option is checked: through oleacc, or under Wine with BM_GETCHECK.
bool OptionChecked(HWND option) {
  if (HasState(option, STATE_SYSTEM_CHECKED)) return true;
  if (!kUnderWine) return false;
  DWORD_PTR check = 0;
  SendMessageTimeoutW(option, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kDeadlineMs, &check);
  return check == BST_CHECKED && WineGap(Gap::CheckedState);
}

// Does a button's default action: through oleacc, or under Wine by the click
// that action makes on Windows. Posted, as calcul's refusal opens a modal box
// that a sent message would wait on.
bool DoDefaultAction(HWND hwnd) {
  const HRESULT hr = Client(hwnd).DoDefaultAction();
  if (SUCCEEDED(hr)) return true;
  if (hr == E_NOTIMPL && WineGap(Gap::DefaultAction)) return PostMessageW(hwnd, BM_CLICK, 0, 0) != FALSE;
  return false;
}

void CheckDefaultAction(HWND hwnd, const std::string& who) {
  const TextAnswer action = Client(hwnd).DefaultAction();
  if (action.hr == S_OK && !action.text.empty()) {
    Check(true, who + " has a default action, " + Quoted(action.text));
  } else if (action.hr == S_FALSE && WineGap(Gap::DefaultAction)) {
    // A BUTTON, as CheckRole found, is what Windows gives one to.
  } else {
    Check(false, who + " has a default action");
  }
}

// --- The window, control by control ---------------------------------------------------------

const std::wstring kOptions[] = {
    L"CRC 16       g(x)= x16 + x15 + x2 + 1 : procedure BSC",
    L"CRC 12       g(x)= x12 + x11 + x3 + x2 + x + 1 : procedure BSC",
    L"ARPA          g(x)= x24 + x23 + .........",
    L"Ethernet      g(x)= x32 + x26 + ..........",
    L"CCITT V41 (default)  g(x)= x16 + x12 + x5 + 1 : procedure HDLC",
    L"CAN             g(x)= x15+x14+x10+x8+x7+x4+x3+1",
};
const std::wstring kEdit1 = L"Entrez votre chaine binaire multiple de 4";
const std::wstring kEdit2 = L"R\u00e9sultat";
const std::wstring kTitle = L"VORELK";

struct Node {
  Kind kind;
  std::wstring name;
};

// The whole window in the order oleacc gives it: each panel, then what it holds.
const Node kTree[] = {
    {Kind::Frame, kTitle},
    {Kind::Panel, L"choix du polynome g\u00e9n\u00e9rateur"}, {Kind::Label, L"choix du polynome g\u00e9n\u00e9rateur"},
    {Kind::Option, kOptions[0]}, {Kind::Option, kOptions[1]}, {Kind::Option, kOptions[2]},
    {Kind::Option, kOptions[3]}, {Kind::Option, kOptions[4]}, {Kind::Option, kOptions[5]},
    {Kind::Panel, L""}, {Kind::Label, kEdit1}, {Kind::Field, kEdit1},
    {Kind::Panel, L""}, {Kind::Label, kEdit2}, {Kind::Field, kEdit2}, {Kind::PushButton, L"calcul"},
    {Kind::Panel, L""}, {Kind::Label, L"g\u00e9n\u00e9rateur de CRC"},
};
constexpr std::size_t kTreeSize = sizeof kTree / sizeof *kTree;

void Walk(HWND hwnd, std::vector<HWND>& order) {
  order.push_back(hwnd);
  for (HWND child : Client(hwnd).ChildWindows()) Walk(child, order);
}

std::string Describe(HWND hwnd) {
  return Utf8(ClassOf(hwnd)) + " " + Quoted(Client(hwnd).Name().text);
}

// Each control's role, name and states as the program starts; the windows in
// kTree's order, or none when they do not match it.
std::vector<HWND> CheckTree(HWND form) {
  std::vector<HWND> order;
  Walk(form, order);
  bool kinds = order.size() == kTreeSize;
  bool names = kinds;
  for (std::size_t i = 0; kinds && i < kTreeSize; ++i) {
    kinds = NativeFits(order[i], TraitsOf(kTree[i].kind));
    names = names && Client(order[i]).Name().text == kTree[i].name;
  }
  if (!Check(kinds && names, "every control in order, of its kind and name")) {
    std::printf("  got:");
    for (HWND hwnd : order) std::printf(" [%s]", Describe(hwnd).c_str());
    std::printf("\n");
  }
  // The checks below find each control by its place: they need every one there.
  if (!kinds) return {};

  for (std::size_t i = 0; i < kTreeSize; ++i) {
    const HWND hwnd = order[i];
    const Traits& traits = TraitsOf(kTree[i].kind);
    const std::string who = std::string(traits.what) + " " + Quoted(kTree[i].name.substr(0, 16));
    const Accessible client = Client(hwnd);
    CheckRole(hwnd, kTree[i].kind, who);

    // A control without a name says none: S_FALSE, or an empty string.
    const TextAnswer name = client.Name();
    CheckText(SUCCEEDED(name.hr) ? name.text : L"(no answer)", kTree[i].name,
              who + " is named " + Quoted(kTree[i].name));

    const NumberAnswer state = client.State();
    Check(state.hr == S_OK && !(state.value & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)),
          who + " is visible and available");
    if (traits.focusable) Check(state.value & STATE_SYSTEM_FOCUSABLE, who + " is focusable");
    if (traits.acts) CheckDefaultAction(hwnd, who);
  }

  const Accessible frame(form, OBJID_WINDOW);
  const NumberAnswer role = frame.Role();
  if (role.hr == E_NOTIMPL && WineGap(Gap::WindowObject)) {
    // The frame's OBJID_CLIENT object, named VORELK above, stands for it.
  } else {
    Check(role.hr == S_OK && role.value == ROLE_SYSTEM_WINDOW && frame.Name().text == kTitle,
          "the frame's window object is a window named " + Quoted(kTitle));
  }
  return order;
}

// Windows names a field after the text just before it in the z-order: a
// visible STATIC right before it among its siblings.
void CheckLabelPrecedes(HWND field, const std::wstring& label) {
  const HWND before = GetWindow(field, GW_HWNDPREV);
  Check(before && lstrcmpiW(ClassOf(before).c_str(), L"Static") == 0 && IsWindowVisible(before) &&
            WindowText(before) == label,
        "the STATIC just before the control " + Quoted(label) + " in the z-order is its label");
}

// --- Driven from outside --------------------------------------------------------------------

// Texts set into Edit1 from outside (put_accValue, which Windows' oleacc does
// with WM_SETTEXT), and what the field holds after: the paste rule applies.
struct SetCase {
  std::wstring given;
  std::wstring held;
};
const SetCase kSetCases[] = {
    {L"1001", L"1001"},                              // taken as it is
    {L"A\tB  \u00e9", L"A\tB  \u00e9"},              // blanks, tabs and Windows-1252 letters kept
    {L"0110\n", L"0110"},                            // one trailing line break is left out
    {L"0110\r\n", L"0110"},
    {L"\u4e2d", L"0110"},                            // no Windows-1252 code: refused whole
    {L"10\n01", L"0110"},                            // an inner line break: refused whole
    {L"0110\n\n", L"0110"},                          // two line breaks: refused whole
    {L"\u20ac", L"\u20ac"},                          // 0x80 in Windows-1252
};

bool SetText(HWND field, const std::wstring& text) {
  return SUCCEEDED(Client(field).SetValue(text));
}

// calcul pressed with Edit1 at 10010001: with no option checked, and once
// option 6 (CAN) is (tests/blackbox/cases.tsv, start-up and can). A full group
// of four is followed by a blank.
struct CalculCase {
  int option;  // index in kOptions, -1 for none chosen
  std::wstring result;
};
const CalculCase kCalculCases[] = {
    {-1, L"1001 0011 1001 1000 "},
    {5, L"1001 0100 0011 101"},
};

// --- « Division pas à pas » ------------------------------------------------------------

// The controls of the division window a screen reader meets, in the order
// oleacc gives them; the labels and panels between them are left out.
const Node kDivisionControls[] = {
    {Kind::Field, L"Message (chaine binaire ou texte)"},
    {Kind::DropDown, L"G\u00e9n\u00e9rateur"},
    {Kind::Field, L"autre g(x) : bits ou polyn\u00f4me"},
    {Kind::PushButton, L"Diviser"},
    {Kind::CheckBox, L"disposition compacte (sans les lignes 0\u20260)"},
    {Kind::CheckBox, L"mode exercice"},
    {Kind::CheckBox, L"r\u00e9v\u00e9ler pas \u00e0 pas"},
    {Kind::CheckBox, L"groupes de 4 bits"},
    {Kind::PushButton, L"Copier la division"},
    {Kind::PushButton, L"Enregistrer\u2026"},
    {Kind::PushButton, L"Quel CRC ?\u2026"},
    {Kind::DropDown, L"Variante"},
    {Kind::LineView, L"R\u00e9sum\u00e9"},
    {Kind::LineView, L"Division"},
    {Kind::PushButton, L"Premi\u00e8re"},
    {Kind::PushButton, L"Pr\u00e9c\u00e9dente"},
    {Kind::PushButton, L"Suivante"},
    {Kind::PushButton, L"Derni\u00e8re"},
    {Kind::Field, L"Aller \u00e0 l'\u00e9tape"},
    {Kind::PushButton, L"Aller"},
    {Kind::Field, L"Bit de quotient"},
    {Kind::Field, L"Votre reste"},
    {Kind::PushButton, L"V\u00e9rifier"},
    {Kind::PushButton, L"Voir"},
    {Kind::DropDown, L"Colonne de droite"},
    {Kind::LineView, L"Division de T XOR E (cliquez sur un bit pour l'inverser)"},
    {Kind::LineView, L"Division de E seul (m\u00eame reste)"},
    {Kind::Field, L"Bit \u00e0 inverser"},
    {Kind::PushButton, L"Inverser"},
    {Kind::Field, L"Motif E"},
    {Kind::PushButton, L"Appliquer"},
    {Kind::Field, L"Salve : position"},
    {Kind::Field, L"longueur"},
    {Kind::PushButton, L"Ajouter la salve"},
    {Kind::PushButton, L"Erreur ind\u00e9tectable"},
    {Kind::PushButton, L"Effacer E"},
    {Kind::PushButton, L"Copier le r\u00e9cepteur"},
};

// The right column's other pages, hidden behind the receiver's at first.
const Node kRegisterPage[] = {
    {Kind::DropDown, L"Algorithme"},
    {Kind::Picture, L"Registre \u00e0 d\u00e9calage"},
    {Kind::LineView, L"Le registre en texte"},
    {Kind::PushButton, L"Copier le registre"},
};
const Node kAnalysisPage[] = {
    {Kind::PushButton, L"Analyser"},
    {Kind::PushButton, L"Annuler"},
    {Kind::LineView, L"Analyse du g\u00e9n\u00e9rateur"},
    {Kind::PushButton, L"Injecter l'erreur de la ligne"},
    {Kind::PushButton, L"Copier l'analyse"},
};
// The picture's description at steps 1 and 2 of 10010001 by x16 + x12 + x5 + 1,
// worked by hand: the augmented register's clock 17 takes in the dividend's
// 17th bit (0) and pushes out quotient bit 1, which fires the gates; clock 18
// pushes out quotient bit 0. The cells hold each step's remainder, grouped by
// four from cell 0.
const std::wstring kRegisterStep1 =
    L"Top 17/24 : entre 0, sort 1, registre 0011 0010 0010 0001, XOR aux portes x12, x5 et 1. "
    L"Registre = reste de l'\u00e9tape 1.";
const std::wstring kRegisterStep2 =
    L"Top 18/24 : entre 0, sort 0, registre 0110 0100 0100 0010, portes au repos. "
    L"Registre = reste de l'\u00e9tape 2.";

// « paramètres libres »'s fields and boxes, between « Variante » and the
// summary in that order: read unavailable until it is picked.
const Node kFreeParameters[] = {
    {Kind::Field, L"init"},
    {Kind::Field, L"xorout"},
    {Kind::CheckBox, L"entr\u00e9e r\u00e9fl\u00e9chie"},
    {Kind::CheckBox, L"sortie r\u00e9fl\u00e9chie"},
};

// The division of 10010001 by CCITT V41's generator, as its view's rows give
// it: the first rows, from the ruler to the first step's remainder. Its 24
// bits of dividend are written as numbers, not grouped by four.
const std::wstring kDivisionRows[] = {
    L"                       4   8  12  16  20  24",
    L"Q                                   10011000",
    L"                    ________vvvvvvvvvvvvvvvv  v : 16 z\u00e9ros ajout\u00e9s",
    L"10001000000100001 ) 100100010000000000000000",
    L"                    10001000000100001",
    L"                    -----------------",
    L"                     00110010001000010",
};

// The name a control is read by. Under Wine, where its oleacc names only
// edits after their label, the label before it in the z-order.
std::wstring NameOf(HWND hwnd, Kind kind) {
  const std::wstring name = Client(hwnd).Name().text;
  if (kind != Kind::DropDown && kind != Kind::LineView) return name;
  const HWND before = GetWindow(hwnd, GW_HWNDPREV);
  const std::wstring label =
      before && lstrcmpiW(ClassOf(before).c_str(), L"Static") == 0 ? WindowText(before) : L"(no label)";
  if (name != label && kUnderWine && WineGap(Gap::LabelName)) return label;
  return name;
}

// A drop-down list's value: the item it shows.
std::wstring ComboValue(HWND combo) {
  const TextAnswer value = Client(combo).Value();
  if (value.hr == S_OK && !value.text.empty()) return value.text;
  if (kUnderWine && WineGap(Gap::ComboValue)) return WindowText(combo);
  return value.text;
}

// The step line: the division window's label that says « Étape k/N : ... ».
HWND StepLine(const std::vector<HWND>& order) {
  for (HWND hwnd : order) {
    if (lstrcmpiW(ClassOf(hwnd).c_str(), L"Static") == 0 && WindowText(hwnd).rfind(L"\u00c9tape ", 0) == 0) {
      return hwnd;
    }
  }
  return nullptr;
}

// Tab from the focused control, as the program's message loop gets it.
void PressTab(HWND form) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(form, nullptr);
  const HWND to = GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : form;
  PostMessageW(to, WM_KEYDOWN, VK_TAB, 1 | static_cast<LPARAM>(MapVirtualKeyW(VK_TAB, MAPVK_VK_TO_VSC)) << 16);
  PostMessageW(to, WM_KEYUP, VK_TAB,
               1 | static_cast<LPARAM>(MapVirtualKeyW(VK_TAB, MAPVK_VK_TO_VSC)) << 16 | LPARAM{3} << 30);
}

HWND FocusOf(HWND form) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Tab goes round every enabled control of the window, each once a round, in
// the order of `controls` (a round may start anywhere).
void CheckTabOrder(HWND form, const std::vector<HWND>& controls) {
  if (controls.empty()) return;
  SetForegroundWindow(form);
  std::vector<HWND> reached;
  HWND focus = FocusOf(form);
  for (std::size_t press = 0; press < 2 * controls.size() + 2; ++press) {
    PressTab(form);
    const HWND before = focus;
    // A focus that does not move is a stop on a single control (or a lost key).
    WaitFor([&] { return (focus = FocusOf(form)) != before; }, 2000);
    reached.push_back(focus);
  }
  // Round one starts at the first control of the list reached.
  const auto start = std::find(reached.begin(), reached.end(), controls.front());
  std::vector<HWND> round;
  if (start != reached.end()) {
    for (auto at = start; at != reached.end() && round.size() < controls.size(); ++at) round.push_back(*at);
  }
  const bool in_order = round == controls;
  if (!Check(in_order, "Tab reaches each of the " + std::to_string(controls.size()) +
                           " controls once a round, in order")) {
    std::printf("  reached:");
    for (HWND hwnd : reached) {
      const auto at = std::find(controls.begin(), controls.end(), hwnd);
      std::printf(" %s", at == controls.end() ? "?" : std::to_string(at - controls.begin()).c_str());
    }
    std::printf("\n");
  }
}

// The division window opened by F2 from the main window: every control's role,
// name and states, the division's rows, and stepping heard as the step line's
// announcement. Closed at the end, the program goes on.
void CheckDivisionWindow(const Program& program, HWND form, HWND from) {
  // F2 as it reaches the program's queue when pressed in `from`.
  PostMessageW(from, WM_KEYDOWN, VK_F2, 1 | static_cast<LPARAM>(MapVirtualKeyW(VK_F2, MAPVK_VK_TO_VSC)) << 16);
  HWND division = nullptr;
  const bool shown = WaitFor([&] {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD process = 0;
      GetWindowThreadProcessId(w, &process);
      if (process == program.Id() && w != form && IsWindowVisible(w) && ClassOf(w) == L"VorelkForm") division = w;
    }
    return division != nullptr;
  });
  if (!Check(shown, "F2 in Edit2 opens a second window")) return;
  CheckText(Client(division).Name().text, L"Division pas \u00e0 pas", "the division window is named so");

  std::vector<HWND> order;
  Walk(division, order);
  std::vector<HWND> found;
  std::size_t next = 0;
  for (const Node& want : kDivisionControls) {
    const Traits& traits = TraitsOf(want.kind);
    const std::string who = std::string(traits.what) + " " + Quoted(want.name.substr(0, 24));
    HWND hwnd = nullptr;
    for (std::size_t i = next; i < order.size() && !hwnd; ++i) {
      if (NativeFits(order[i], traits) && NameOf(order[i], want.kind) == want.name) {
        hwnd = order[i];
        next = i + 1;
      }
    }
    found.push_back(hwnd);
    if (!Check(hwnd != nullptr, who + " is there, named so, after the controls before it")) continue;
    CheckRole(hwnd, want.kind, who);
    const NumberAnswer state = Client(hwnd).State();
    Check(state.hr == S_OK && !(state.value & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)) &&
              (state.value & STATE_SYSTEM_FOCUSABLE),
          who + " is visible, available and focusable");
    if (traits.acts) CheckDefaultAction(hwnd, who);
    if (want.kind == Kind::DropDown || want.kind == Kind::LineView) CheckLabelPrecedes(hwnd, want.name);
  }
  auto control = [&](const std::wstring& name) {
    for (std::size_t i = 0; i < std::size(kDivisionControls); ++i) {
      if (kDivisionControls[i].name == name) return found[i];
    }
    return HWND{};
  };
  const HWND message = control(L"Message (chaine binaire ou texte)");
  const HWND generator = control(L"G\u00e9n\u00e9rateur");
  const HWND view = control(L"Division");
  const HWND next_step = control(L"Suivante");
  const HWND step_line = StepLine(order);
  if (!Check(message && generator && view && next_step && step_line, "the controls below are there")) return;

  // It opens on the main window's input and generator (none checked: CCITT V41).
  CheckText(Client(message).Value().text, L"10010001", "the message is Edit1's text");
  CheckText(ComboValue(generator), L"CCITT V41  g(x) = x16 + x12 + x5 + 1", "the generator is CCITT V41");
  for (const wchar_t* box : {L"disposition compacte (sans les lignes 0\u20260)", L"mode exercice",
                             L"r\u00e9v\u00e9ler pas \u00e0 pas", L"groupes de 4 bits"}) {
    Check(!OptionChecked(control(box)), "check box " + Quoted(box) + " is not checked");
  }

  // The division's rows, read one by one from this process.
  const Accessible rows = Client(view);
  const long count = rows.ChildCount();
  Check(count >= static_cast<long>(std::size(kDivisionRows)),
        "the division view has rows (" + std::to_string(count) + ")");
  for (std::size_t i = 0; i < std::size(kDivisionRows); ++i) {
    CheckText(rows.ChildName(static_cast<long>(i) + 1), kDivisionRows[i],
              "the division's row " + std::to_string(i + 1) + " reads " + Quoted(kDivisionRows[i]));
  }
  CheckText(rows.ChildName(count + 1), L"(no name)", "a row past the last has no name");

  // Stepping, by the button and by the view's keys: the step line changes and
  // is announced, once a change; the current row follows the step.
  struct Move {
    const char* by;
    HWND target;
    WPARAM key;  // 0: the target's default action
    const wchar_t* step;  // how the step line starts then
  };
  const long first_row = rows.Selection();
  const Move moves[] = {
      {"Suivante", next_step, 0, L"\u00c9tape 2/8 : "},
      {"End in the view", view, VK_END, L"\u00c9tape 8/8 : "},
      {"Home in the view", view, VK_HOME, L"\u00c9tape 1/8 : "},
  };
  for (const Move& move : moves) {
    const std::size_t live = LiveChangesFrom(step_line), named = NameChangesFrom(step_line);
    if (move.key) {
      PostMessageW(move.target, WM_KEYDOWN, move.key,
                   1 | static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(move.key), MAPVK_VK_TO_VSC)) << 16);
    } else {
      DoDefaultAction(move.target);
    }
    std::wstring line;
    const bool moved = WaitFor([&] { return (line = Client(step_line).Name().text).rfind(move.step, 0) == 0; });
    CheckText(moved ? std::wstring(move.step) : line, move.step,
              std::string(move.by) + ": the step line reads " + Quoted(move.step) + "...");
    Check(WaitFor([&] { return LiveChangesFrom(step_line) > live && NameChangesFrom(step_line) > named; }) &&
              LiveChangesFrom(step_line) == live + 1 && NameChangesFrom(step_line) == named + 1,
          std::string(move.by) + ": the step line raises one name change and one live-region change");
    const long row = rows.Selection();
    Check(row >= 1 && row <= count && !rows.ChildName(row).empty() && rows.ChildName(row) != L"(no name)",
          std::string(move.by) + ": the current row (" + std::to_string(row) + ") is selected and readable");
    if (move.key == VK_HOME) Check(row == first_row, "Home: the first step's row is current again");
  }

  // The compact layout, switched by its check box's default action, leaves the
  // 0…0 rows out: the view is read anew with fewer rows, and back.
  const HWND compact = control(L"disposition compacte (sans les lignes 0\u20260)");
  for (const bool on : {true, false}) {
    const std::string to = on ? "on" : "off";
    Check(DoDefaultAction(compact) && WaitFor([&] { return OptionChecked(compact) == on; }),
          "the compact layout is switched " + to + " by its check box's default action");
    long now = -1;
    WaitFor([&] { return ((now = rows.ChildCount()) < count) == on; });
    Check(on ? now > 0 && now < count : now == count,
          "the compact layout " + to + ": the view has " + std::to_string(now) + " rows");
  }

  // During an exercise the compact box is disabled, and read so; it comes
  // back with the exercise's end.
  const HWND exercise = control(L"mode exercice");
  for (const bool on : {true, false}) {
    const std::string to = on ? "on" : "off";
    Check(DoDefaultAction(exercise) && WaitFor([&] { return OptionChecked(exercise) == on; }),
          "the exercise is switched " + to + " by its check box's default action");
    Check(WaitFor([&] { return HasState(compact, STATE_SYSTEM_UNAVAILABLE) == on; }),
          std::string("exercise ") + to + ": the compact box reads " + (on ? "" : "not ") +
              "STATE_SYSTEM_UNAVAILABLE");
  }

  // « Variante »: on the textbook division at first; End in the list picks
  // « paramètres libres », whose fields and boxes are then available, and Home
  // goes back. Each is named after its label or caption.
  const HWND variant = control(L"Variante");
  const std::wstring textbook = L"division du manuel (CRC-16/XMODEM)";
  CheckText(ComboValue(variant), textbook, "the variant is the textbook division");
  std::vector<HWND> free_controls;
  for (const Node& want : kFreeParameters) {
    const Traits& traits = TraitsOf(want.kind);
    const std::string who = std::string(traits.what) + " " + Quoted(want.name);
    HWND hwnd = nullptr;
    for (std::size_t i = 0; i < order.size() && !hwnd; ++i) {
      if (NativeFits(order[i], traits) && NameOf(order[i], want.kind) == want.name) hwnd = order[i];
    }
    if (!Check(hwnd != nullptr, who + " is there, named so")) continue;
    CheckRole(hwnd, want.kind, who);
    Check(HasState(hwnd, STATE_SYSTEM_UNAVAILABLE), who + " reads STATE_SYSTEM_UNAVAILABLE at first");
    free_controls.push_back(hwnd);
  }
  for (const WPARAM key : {WPARAM{VK_END}, WPARAM{VK_HOME}}) {
    const bool free = key == VK_END;
    const std::string by = free ? "End" : "Home";
    PostMessageW(variant, WM_KEYDOWN, key,
                 1 | static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16);
    Check(WaitFor([&] {
            return std::all_of(free_controls.begin(), free_controls.end(),
                               [&](HWND hwnd) { return HasState(hwnd, STATE_SYSTEM_UNAVAILABLE) != free; });
          }),
          by + " in « Variante »: the free parameters' controls read " + (free ? "available" : "unavailable"));
    CheckText(ComboValue(variant), free ? L"param\u00e8tres libres" : textbook,
              by + " in « Variante » picks " + (free ? "« paramètres libres »" : "the textbook division"));
  }

  std::vector<HWND> enabled;
  std::copy_if(found.begin(), found.end(), std::back_inserter(enabled),
               [](HWND hwnd) { return hwnd && IsWindowEnabled(hwnd); });
  CheckTabOrder(division, enabled);

  // The right column's pages. The register's and the analysis's controls are
  // there all along, hidden: read invisible, and out of Tab's round above.
  const auto find_all = [&](const Node* nodes, std::size_t size) {
    std::vector<HWND> windows;
    for (std::size_t k = 0; k < size; ++k) {
      const Node& want = nodes[k];
      HWND hwnd = nullptr;
      for (std::size_t i = 0; i < order.size() && !hwnd; ++i) {
        if (NativeFits(order[i], TraitsOf(want.kind)) && NameOf(order[i], want.kind) == want.name) hwnd = order[i];
      }
      const std::string who = std::string(TraitsOf(want.kind).what) + " " + Quoted(want.name);
      if (Check(hwnd != nullptr, who + " is there, named so")) CheckRole(hwnd, want.kind, who);
      windows.push_back(hwnd);
    }
    return windows;
  };
  const auto invisible = [](HWND hwnd) { return hwnd && !IsWindowVisible(hwnd) && HasState(hwnd, STATE_SYSTEM_INVISIBLE); };
  const std::vector<HWND> register_page = find_all(kRegisterPage, std::size(kRegisterPage));
  const std::vector<HWND> analysis_page = find_all(kAnalysisPage, std::size(kAnalysisPage));
  for (const std::vector<HWND>* page : {&register_page, &analysis_page}) {
    Check(std::all_of(page->begin(), page->end(), invisible),
          std::string(page == &register_page ? "the register's" : "the analysis's") +
              " page's controls read STATE_SYSTEM_INVISIBLE while the receiver's page is shown");
  }
  // Down in the page list shows the register's page: its controls visible and
  // in Tab's round in the receiver's place, the receiver's hidden.
  const HWND pages = control(L"Colonne de droite");
  const auto receiver_first = std::find(found.begin(), found.end(), pages) + 1;
  const std::vector<HWND> receiver(receiver_first, found.end());
  const HWND picture = register_page[1];
  if (Check(pages && picture && std::all_of(receiver.begin(), receiver.end(), [](HWND h) { return h != nullptr; }),
            "the page list, the picture and the receiver's controls are there")) {
    CheckText(ComboValue(pages), L"R\u00e9cepteur", "the page list shows « Récepteur » first");
    PostMessageW(pages, WM_KEYDOWN, VK_DOWN, 1 | static_cast<LPARAM>(MapVirtualKeyW(VK_DOWN, MAPVK_VK_TO_VSC)) << 16);
    Check(WaitFor([&] {
            return std::none_of(register_page.begin(), register_page.end(), invisible) &&
                   std::all_of(receiver.begin(), receiver.end(), invisible);
          }),
          "Down in the page list: the register's page shown, the receiver's controls read invisible");
    CheckText(ComboValue(pages), L"Registre \u00e0 d\u00e9calage", "the page list shows « Registre à décalage »");
    const Accessible graphic = Client(picture);
    CheckText(graphic.Name().text, L"Registre \u00e0 d\u00e9calage", "the picture is named after its label");
    Check(HasState(picture, STATE_SYSTEM_FOCUSABLE), "the picture is focusable");
    CheckText(graphic.Description().text, kRegisterStep1, "the picture's description tells step 1's clock");
    DoDefaultAction(next_step);
    std::wstring told;
    WaitFor([&] { return (told = Client(picture).Description().text) == kRegisterStep2; });
    CheckText(told, kRegisterStep2, "Suivante: the picture's description tells step 2's clock");
    std::vector<HWND> round(found.begin(), receiver_first);
    for (HWND hwnd : register_page) {
      if (IsWindowEnabled(hwnd)) round.push_back(hwnd);
    }
    CheckTabOrder(division, round);
    PostMessageW(pages, WM_KEYDOWN, VK_HOME, 1 | static_cast<LPARAM>(MapVirtualKeyW(VK_HOME, MAPVK_VK_TO_VSC)) << 16);
    Check(WaitFor([&] {
            return std::all_of(register_page.begin(), register_page.end(), invisible) &&
                   std::none_of(receiver.begin(), receiver.end(), invisible);
          }),
          "Home in the page list: the receiver's page again, the register's hidden");
  }

  // Every reader gets the view's one object, and names its children as MSAA
  // servers do, through the proxy of another process.
  Check(rows.Identity() != nullptr && Client(view).Identity() == rows.Identity(),
        "a second request for the view's object gives the same object");
  {
    VARIANT empty, row_short, row_by_reference, real;
    VariantInit(&empty);
    VariantInit(&row_short);
    row_short.vt = VT_I2;
    row_short.iVal = 1;
    LONG one = 1;
    VariantInit(&row_by_reference);
    row_by_reference.vt = VT_BYREF | VT_I4;
    row_by_reference.plVal = &one;
    VariantInit(&real);
    real.vt = VT_R8;
    real.dblVal = 1.0;
    const std::pair<HRESULT, long> list{S_OK, ROLE_SYSTEM_LIST}, item{S_OK, ROLE_SYSTEM_LISTITEM},
        invalid{E_INVALIDARG, -1};
    Check(rows.RoleOf(empty) == list, "child VT_EMPTY is the view itself");
    Check(rows.RoleOf(row_short) == item, "child VT_I2 1 is a row");
    CheckText(rows.NameOf(row_short), kDivisionRows[0], "child VT_I2 1 is the first row");
    Check(rows.RoleOf(row_by_reference) == item, "child VT_BYREF|VT_I4 to 1 is a row");
    CheckText(rows.NameOf(row_by_reference), kDivisionRows[0], "child VT_BYREF|VT_I4 to 1 is the first row");
    Check(rows.RoleOf(real) == invalid, "child VT_R8 is refused (E_INVALIDARG)");
  }

  // Closing it leaves the main window and the program; the view's object,
  // still held here, is cut off and says so.
  PostMessageW(division, WM_CLOSE, 0, 0);
  Check(WaitFor([&] { return !IsWindow(division); }) && program.Running() && IsWindowVisible(form),
        "the division window closes and the program runs on");
  const HRESULT after = rows.CountResult();
  Check(FAILED(after) && program.Running(),
        "the closed view's object, still held, fails cleanly (" + Hex(after) + ") and the program runs on");
}

int Run(const std::wstring& exe) {
  std::printf("%s oleacc%s\n", kUnderWine ? "Wine's" : "Windows'", kUnderWine ? " (Wine's gaps noted)" : "");
  Program program(exe);
  if (!program.Started()) {
    Check(false, "the program starts: " + Utf8(exe) + " (error " + std::to_string(program.Error()) + ")");
    return 1;
  }
  const HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, OnWinEvent,
                      program.Id(), 0, WINEVENT_OUTOFCONTEXT);
  Check(hook != nullptr, "a hook hears the program's events");
  HWND form = nullptr;
  if (!Check(WaitFor([&] { return (form = program.TopLevel(L"VorelkForm")) != nullptr || !program.Running(); }) &&
                 form,
             "its window shows within the deadline")) {
    return 1;
  }

  const HRESULT made = Client(form).Made();
  if (!Check(SUCCEEDED(made), "oleacc gives the window an accessible object (" + Hex(made) + ")")) return 1;
  const std::vector<HWND> tree = CheckTree(form);
  if (tree.empty()) return 1;
  auto nth = [&](Kind kind, std::size_t n) {
    for (std::size_t i = 0; i < kTreeSize; ++i) {
      if (kTree[i].kind == kind && n-- == 0) return tree[i];
    }
    return HWND{};
  };
  const HWND edit1 = nth(Kind::Field, 0);
  const HWND edit2 = nth(Kind::Field, 1);
  const HWND button = nth(Kind::PushButton, 0);
  std::vector<HWND> options;
  for (std::size_t n = 0; n < std::size(kOptions); ++n) options.push_back(nth(Kind::Option, n));

  CheckLabelPrecedes(edit1, kEdit1);
  CheckLabelPrecedes(edit2, kEdit2);
  for (std::size_t n = 0; n < options.size(); ++n) {
    Check(!OptionChecked(options[n]), "option " + std::to_string(n + 1) + " is not checked at start");
  }
  CheckText(Client(edit1).Value().text, L"10010001", "Edit1's value is its starting text");
  CheckText(Client(edit2).Value().text, L"", "Edit2's value is empty");
  for (HWND field : {edit1, edit2}) {
    Check(!HasState(field, STATE_SYSTEM_READONLY | STATE_SYSTEM_PROTECTED),
          "field " + Quoted(Client(field).Name().text) + " is editable");
  }

  CheckDivisionWindow(program, form, edit2);

  for (const SetCase& c : kSetCases) {
    SetText(edit1, c.given);
    CheckText(Client(edit1).Value().text, c.held, "set " + Quoted(c.given) + ": Edit1 holds " + Quoted(c.held));
  }
  Check(SetText(edit1, L"10010001") && Client(edit1).Value().text == L"10010001", "Edit1 set back to 10010001");

  for (const CalculCase& c : kCalculCases) {
    const std::string with = c.option < 0 ? "no option" : "option " + std::to_string(c.option + 1);
    if (c.option >= 0) {
      const HWND option = options[static_cast<std::size_t>(c.option)];
      Check(DoDefaultAction(option) && WaitFor([&] { return OptionChecked(option); }),
            with + " is checked by its default action");
      for (std::size_t n = 0; n < options.size(); ++n) {
        if (n != static_cast<std::size_t>(c.option)) {
          Check(!OptionChecked(options[n]), "option " + std::to_string(n + 1) + " is not checked then");
        }
      }
    }
    const std::size_t heard = LiveChangesFrom(edit2);
    Check(DoDefaultAction(button), "calcul's default action is done");
    std::wstring result;
    WaitFor([&] { return (result = Client(edit2).Value().text) == c.result; });
    CheckText(result, c.result, "calcul with " + with + ": Edit2 reads " + Quoted(c.result));
    // Once a press, even when the remainder is the one already shown.
    Check(WaitFor([&] { return LiveChangesFrom(edit2) > heard; }) && LiveChangesFrom(edit2) == heard + 1,
          "calcul with " + with + ": Edit2 raises one live-region change for a screen reader");
  }

  // A length that is no multiple of 4: the box is read and dismissed through oleacc.
  Check(SetText(edit1, L"100") && Client(edit1).Value().text == L"100", "Edit1 set to 100");
  DoDefaultAction(button);
  HWND box = nullptr;
  if (Check(WaitFor([&] { return (box = program.TopLevel(L"#32770")) != nullptr; }),
            "calcul with 100 opens a box")) {
    Check(GetWindow(box, GW_OWNER) == form && HasState(form, STATE_SYSTEM_UNAVAILABLE),
          "the box is modal to the window, which is unavailable meanwhile");
    const Accessible window(box, OBJID_WINDOW);
    const NumberAnswer window_role = window.Role();
    const NumberAnswer client_role = Client(box).Role();
    if (client_role.value == ROLE_SYSTEM_DIALOG || window_role.value == ROLE_SYSTEM_DIALOG) {
      Check(true, "the box is a dialog");
    } else if (client_role.value == ROLE_SYSTEM_CLIENT && WineGap(Gap::Role)) {
      Check(ClassOf(box) == L"#32770", "the box is of the dialog class #32770");
    } else {
      Check(false, "the box is a dialog, not " + RoleText(client_role.value));
    }

    HWND text = nullptr, ok = nullptr;
    for (HWND child : Client(box).ChildWindows()) {
      const std::wstring name = Client(child).Name().text;
      if (name == L"mauvaise saisie pas un multiple de 4") text = child;
      if (GetDlgCtrlID(child) == IDOK) ok = child;
    }
    if (Check(text != nullptr, "its text is read: mauvaise saisie pas un multiple de 4")) {
      CheckRole(text, Kind::Label, "the box's text");
    }
    if (Check(ok != nullptr, "it holds an OK button")) {
      CheckRole(ok, Kind::PushButton, "OK");
      Check(Client(ok).Name().text == L"OK", "OK is named OK");
      CheckDefaultAction(ok, "OK");
      Check(DoDefaultAction(ok), "OK's default action is done");
    }
  }
  const std::string status = program.WaitExit();
  Check(status == "0", "the program ends with status 0 once OK is pressed (" + status + ")");

  std::printf("%d failed\n", failures);
  return failures ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: oleacc_check VORELK_EXE\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::fprintf(stderr, "oleacc_check: COM does not start\n");
    return 1;
  }
  const int status = Run(argv[1]);
  CoUninitialize();
  return status;
}
