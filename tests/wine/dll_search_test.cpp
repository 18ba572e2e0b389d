/* dll_search_test.cpp -- run-time DLLs come from the system folder, whatever lies beside the program */
// This program runs from a folder that also holds DLLs named oleacc.dll,
// comctl32.dll and vorelk_planted.dll (planted_dll.cpp), each exporting
// VorelkPlanted. It imports neither oleacc nor comctl32 of its own: they are
// loaded, if at all, by the backend, as in the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string>
#include <vector>

#include "forms/native.h"
#include "forms/win32/backend.h"
#include "forms/win32/list_rows.h"

#include <commctrl.h>  // after windows.h, which backend.h brings
#include <oleacc.h>

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring FileOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? Lower(std::wstring(path, length)) : L"(none)";
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  return Lower(std::wstring(path, length));
}

std::wstring ProgramFolder() { return Folder(FileOf(nullptr)); }

bool IsPlanted(HMODULE module) { return GetProcAddress(module, "VorelkPlanted") != nullptr; }

// The planted files are there, and a search that includes the program's folder
// does find them: what follows is not passing for want of a trap.
void ExpectTheTrapIsSet() {
  for (const wchar_t* name : {L"\\oleacc.dll", L"\\comctl32.dll", L"\\vorelk_planted.dll"}) {
    SCOPED_TRACE(testing::Message() << std::string(name, name + std::wcslen(name)));
    EXPECT_NE(GetFileAttributesW((ProgramFolder() + name).c_str()), INVALID_FILE_ATTRIBUTES);
  }
  const HMODULE beside = LoadLibraryExW(L"vorelk_planted.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(beside, nullptr);
  EXPECT_TRUE(IsPlanted(beside));
  FreeLibrary(beside);
}

int subclassed_messages = 0;

LRESULT CALLBACK CountSubclassed(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_NULL) ++subclassed_messages;
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

TEST(DllSearch, TheLoaderTakesWindowsOwnDllsFromTheSystemFolderOnly) {
  ExpectTheTrapIsSet();
  const HMODULE oleacc = forms::win32::LoadSystemLibrary(L"oleacc.dll");
  ASSERT_NE(oleacc, nullptr);
  EXPECT_EQ(Folder(FileOf(oleacc)), SystemFolder());
  EXPECT_FALSE(IsPlanted(oleacc));

  // Only in the program's folder, or named by a path: not loaded.
  for (const wchar_t* name : {L"vorelk_planted.dll", L".\\vorelk_planted.dll", L"..\\planted\\oleacc.dll",
                              L"C:oleacc.dll", L"/oleacc.dll", L""}) {
    SCOPED_TRACE(testing::Message() << std::string(name, name + std::wcslen(name)));
    EXPECT_EQ(forms::win32::LoadSystemLibrary(name), nullptr);
  }
  EXPECT_EQ(forms::win32::LoadSystemLibrary(nullptr), nullptr);
}

TEST(DllSearch, AListsAccessibleObjectIsMadeByTheSystemsOleacc) {
  ExpectTheTrapIsSet();
  forms::native::Initialize();
  const HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  const LRESULT answer = forms::win32::ListRowsObject(list, 0, OBJID_CLIENT);
  EXPECT_GT(answer, 0);

  const HMODULE oleacc = GetModuleHandleW(L"oleacc.dll");
  ASSERT_NE(oleacc, nullptr);
  EXPECT_EQ(Folder(FileOf(oleacc)), SystemFolder());
  EXPECT_FALSE(IsPlanted(oleacc));

  // The answer holds a reference until a reader takes it.
  const auto take = reinterpret_cast<decltype(&ObjectFromLresult)>(
      reinterpret_cast<void (*)()>(GetProcAddress(oleacc, "ObjectFromLresult")));
  ASSERT_NE(take, nullptr);
  IUnknown* object = nullptr;
  if (answer > 0 && SUCCEEDED(take(answer, __uuidof(IUnknown), 0, reinterpret_cast<void**>(&object)))) {
    object->Release();
  }
  DestroyWindow(list);
}

TEST(DllSearch, OnceTheProgramIsInitialisedABareNameNoLongerReachesItsFolder) {
  ExpectTheTrapIsSet();
  forms::native::Initialize();
  const HMODULE module = LoadLibraryW(L"vorelk_planted.dll");
  EXPECT_EQ(module, nullptr);
  if (module) FreeLibrary(module);
}

// The DLLs a program imports are found before any of its code runs, by the
// search that starts beside it, except the known DLLs, which Windows always
// takes from its own folder. Windows 10's list (its registry's KnownDLLs), and
// ntdll and kernelbase, which are always loaded first.
constexpr const char* kKnownDlls[] = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll",   "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll", "imagehlp.dll", "imm32.dll",   "kernel32.dll", "kernelbase.dll",
    "msctf.dll",    "msvcrt.dll",  "normaliz.dll", "nsi.dll",     "ntdll.dll",    "ole32.dll",
    "oleaut32.dll", "psapi.dll",   "rpcrt4.dll",  "sechost.dll", "setupapi.dll", "shcore.dll",
    "shell32.dll",  "shlwapi.dll", "user32.dll",  "wldap32.dll", "ws2_32.dll",
};

std::vector<std::string> ImportedDlls() {
  const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  if (imports.VirtualAddress == 0) return names;
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
       ++entry) {
    std::string name(reinterpret_cast<const char*>(base + entry->Name));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  return names;
}

// This program links the backend as the program does: what the backend needs
// beyond the known DLLs, it loads from the system folder itself.
TEST(DllSearch, TheBackendImportsOnlyKnownDlls) {
  const std::vector<std::string> imported = ImportedDlls();
  EXPECT_NE(std::find(imported.begin(), imported.end(), "user32.dll"), imported.end());
  for (const std::string& name : imported) {
    EXPECT_NE(std::find_if(std::begin(kKnownDlls), std::end(kKnownDlls),
                           [&](const char* known) { return name == known; }),
              std::end(kKnownDlls))
        << name << " is imported: it would be looked for beside the program first";
  }
}

TEST(DllSearch, ControlsSubclassThroughTheSystemsComctl32) {
  ExpectTheTrapIsSet();
  const HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  subclassed_messages = 0;
  EXPECT_TRUE(SetWindowSubclass(list, CountSubclassed, 1, 0));
  SendMessageW(list, WM_NULL, 0, 0);
  EXPECT_EQ(subclassed_messages, 1);
  const HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(comctl32, nullptr);
  EXPECT_EQ(Folder(FileOf(comctl32)), SystemFolder());
  EXPECT_TRUE(RemoveWindowSubclass(list, CountSubclassed, 1));
  DestroyWindow(list);
}

}  // namespace
