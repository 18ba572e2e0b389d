/* save_file_test.cpp -- on Windows: a file written whole or not at all, and the save dialog answered in its window */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/dialogs.h"
#include "forms/files.h"
#include "forms/layout.h"
#include "forms/text.h"
#include "forms/win32/backend.h"

namespace {

using namespace forms;

// The result is dereferenced unchecked, so pass only text that has Windows-1252 codes. Literals
// here are UTF-8 while the library's messages are Windows-1252, so find() needs its expected bytes
// converted first.
std::string Ansi(const char* utf8) { return *AnsiFromUtf8(utf8); }

std::wstring Wide(const std::string& ansi) { return win32::WideFromAnsi(ansi); }

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened reads as an
// empty string, the same as an empty file.
std::string ReadAll(const std::string& ansi_path) {
  std::ifstream in(Wide(ansi_path).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names come in the order the file system gives them, folders included. A failed search gives an
// empty list, and a name without Windows-1252 codes appears as "?".
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(win32::AnsiFromWide(name).value_or("?"));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A folder of its own under the user's temporary folder, its path Windows-1252.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW's result ends in a backslash, so none is added. Process id and tick count keep
    // one run's folder apart from another's.
    folder_ = *win32::AnsiFromWide(temp) + "vorelk-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryW(Wide(folder_).c_str(), nullptr));
  }
  // RemoveDirectoryW takes only an empty folder, hence files first, then "sub", then the folder
  // itself. DeleteFileW fails without effect on "sub" when it is listed.
  void TearDown() override {
    for (const std::string& name : Entries(folder_)) DeleteFileW(Wide(folder_ + "\\" + name).c_str());
    RemoveDirectoryW(Wide(folder_ + "\\sub").c_str());
    RemoveDirectoryW(Wide(folder_).c_str());
  }
  std::string folder_;
};

using WriteFile = Folder;

TEST_F(WriteFile, WritesANewFileAndReplacesAnOldOneWhole) {
  const std::string path = folder_ + "\\page \xE9t\xE9.html";
  EXPECT_EQ(WriteFileAtomically(path, "first"), "");
  EXPECT_EQ(ReadAll(path), "first");
  // 3 << 20 is 3,145,728 bytes written over the 5 of "first", so a short or partial write shows in
  // the comparison that follows.
  const std::string big(3 << 20, 'x');
  EXPECT_EQ(WriteFileAtomically(path, big), "");
  EXPECT_EQ(ReadAll(path), big);
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"page \xE9t\xE9.html"}) << "no file left beside it";
}

TEST_F(WriteFile, AnImpossiblePathSaysWhyAndWritesNothing) {
  ASSERT_TRUE(CreateDirectoryW(Wide(folder_ + "\\sub").c_str(), nullptr));
  // This file stands before the refused writes, so the last checks can show that they neither
  // changed it nor left anything beside it.
  ASSERT_EQ(WriteFileAtomically(folder_ + "\\page.html", "old"), "");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder_ + "\\missing\\page.html", " : dossier introuvable"},
      {"Q:\\nowhere\\page.html", " : dossier introuvable"},
      {folder_ + "\\sub\\", " : nom de fichier incorrect"},
      {folder_ + "\\a<b>.html", " : nom de fichier incorrect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string message = WriteFileAtomically(c.path, "bytes");
    EXPECT_EQ(message.find(Ansi("Impossible d'écrire « ")), 0u) << message;
    EXPECT_NE(message.find(Ansi(c.reason)), std::string::npos) << message;
  }
  // A folder in the way: the rename is refused, whatever Windows calls it.
  EXPECT_EQ(WriteFileAtomically(folder_ + "\\sub", "bytes").find(Ansi("Impossible d'écrire « ")), 0u);
  EXPECT_EQ(ReadAll(folder_ + "\\page.html"), "old");
  std::vector<std::string> entries = Entries(folder_);
  // FindNextFileW promises no order, so the two names are sorted before they are compared.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"page.html", "sub"}));
}

// --- The dialog -------------------------------------------------------------------------

const TFormLayout& OneButtonLayout() {
  static const TFormLayout layout{
      "Form", {0, 0, 200, 80}, "vorelk", clBtnFace, kDefaultFont,
      {{"Button", TControlKind::Button, "", {8, 8, 120, 25}, 0, "Enregistrer…", {}}},
  };
  return layout;
}

// What the person at the dialog does, one action each time a new dialog window
// (the chooser, then its question) comes up on this thread.
struct Person {
  std::vector<std::function<void(HWND)>> steps;
  std::size_t next = 0;
  // The dialog last acted on. It stays up for several ticks, and without this each tick would
  // spend another step on it.
  HWND last = nullptr;
  int ticks = 0;
};
// A timer callback gets no pointer of its own, so Tick reaches the running Ask() through this one.
// Null means no dialog is being answered.
Person* person = nullptr;

// A function of its own, not a lambda: 32-bit Windows calls it as stdcall.
BOOL CALLBACK KeepDialog(HWND window, LPARAM out) {
  wchar_t name[16];
  if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && std::wstring(name) == L"#32770") {
    // The newest: a question box stands over the chooser and is enabled.
    if (IsWindowEnabled(window)) *reinterpret_cast<HWND*>(out) = window;
  }
  return TRUE;
}

// Null when no visible, enabled dialog is up. A chooser under its question box is disabled, so the
// question is the one returned.
HWND ShownDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), KeepDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!person) return;
  const HWND dialog = ShownDialog();
  if (++person->ticks > 400) {  // 20 s: whatever is shown is cancelled
    if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // After Type, No, Cancel the steps fall on chooser, question, chooser: once the question closes,
  // the chooser differs from `last` again and takes the third step.
  if (dialog && dialog != person->last && person->next < person->steps.size()) {
    person->last = dialog;
    person->steps[person->next++](dialog);
  }
}

// The file name box of the chooser (cmb13, with edt1 in older ones).
std::function<void(HWND)> Type(std::wstring name) {
  return [name](HWND dialog) {
    if (!SetDlgItemTextW(dialog, 0x47C, name.c_str())) SetDlgItemTextW(dialog, 0x480, name.c_str());
    // Posted, not sent, so the timer callback has returned before the dialog starts to close.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
}

std::function<void(HWND)> Press(int id) {
  return [id](HWND dialog) { PostMessageW(dialog, WM_COMMAND, id, 0); };
}

class SaveDialog : public Folder {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    Folder::SetUp();
    form_ = std::make_unique<TForm>(nullptr, OneButtonLayout());
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    Folder::TearDown();
  }
  // AskSaveFileName blocks until the dialog ends, so the steps and the timer must be in place
  // first; the dialog's own message loop then runs Tick every 50 ms. `person` points at a local
  // and is cleared before it goes out of scope.
  std::optional<std::string> Ask(std::vector<std::function<void(HWND)>> steps) {
    Person acting{std::move(steps)};
    person = &acting;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
    std::optional<std::string> path =
        AskSaveFileName(*form_, "Enregistrer la division", "division.html", "Page HTML", "html");
    KillTimer(nullptr, timer);
    person = nullptr;
    EXPECT_EQ(acting.next, acting.steps.size()) << "every step taken";
    return path;
  }
  std::unique_ptr<TForm> form_;
};

TEST_F(SaveDialog, ANameGetsItsExtensionAndCancelGivesNothing) {
  EXPECT_EQ(Ask({Type(Wide(folder_ + "\\page \xE9t\xE9"))}), folder_ + "\\page \xE9t\xE9.html");
  EXPECT_EQ(Ask({Press(IDCANCEL)}), std::nullopt);
}

TEST_F(SaveDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  ASSERT_EQ(WriteFileAtomically(folder_ + "\\page.html", "old"), "");
  // The typed name has no extension, yet the question about page.html comes up: the extension
  // counts before the check for an existing file. Were there no question, the second step would
  // remain and Ask() would fail.
  EXPECT_EQ(Ask({Type(Wide(folder_ + "\\page")), Press(IDYES)}), folder_ + "\\page.html");
  // « No » goes back to the chooser, which is then cancelled.
  EXPECT_EQ(Ask({Type(Wide(folder_ + "\\page")), Press(IDNO), Press(IDCANCEL)}), std::nullopt);
}

}  // namespace
