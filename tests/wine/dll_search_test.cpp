/* dll_search_test.cpp -- run-time DLLs come from the system folder, whatever lies beside the program */
// This program runs from a folder that also holds a DLL named oleacc.dll and
// one named vorelk_planted.dll (planted_dll.cpp), both exporting VorelkPlanted.
// It imports no oleacc of its own: the library is loaded, if at all, by the
// backend, as in the program.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "forms/native.h"
#include "forms/win32/backend.h"
#include "forms/win32/list_rows.h"

#include <oleacc.h>  // after windows.h, which backend.h brings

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
  for (const wchar_t* name : {L"\\oleacc.dll", L"\\vorelk_planted.dll"}) {
    SCOPED_TRACE(testing::Message() << std::string(name, name + std::wcslen(name)));
    EXPECT_NE(GetFileAttributesW((ProgramFolder() + name).c_str()), INVALID_FILE_ATTRIBUTES);
  }
  const HMODULE beside = LoadLibraryExW(L"vorelk_planted.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(beside, nullptr);
  EXPECT_TRUE(IsPlanted(beside));
  FreeLibrary(beside);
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

}  // namespace
