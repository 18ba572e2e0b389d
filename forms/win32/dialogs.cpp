/* dialogs.cpp -- the save dialog on Win32: the common dialog, loaded from the system folder when first asked */
#include "forms/win32/backend.h"

#include <commdlg.h>

#include <optional>
#include <string>
#include <vector>

#include "forms/native.h"
#include "forms/text.h"

namespace forms::native {
namespace {

using GetSaveFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);

// comdlg32 stays out of the program's imports, so that a start-up loads none of
// it; it is loaded by its full system path, never from the program's folder.
GetSaveFileNameFunction GetSaveFileNameEntry() {
  static const GetSaveFileNameFunction entry = [] {
    const HMODULE module = win32::LoadSystemLibrary(L"comdlg32.dll");
    return module ? reinterpret_cast<GetSaveFileNameFunction>(
                        reinterpret_cast<void (*)()>(GetProcAddress(module, "GetSaveFileNameW")))
                  : nullptr;
  }();
  return entry;
}

// Long paths too: the buffer the dialog writes the picked path into.
constexpr std::size_t kPathChars = 32768;

}  // namespace

std::optional<std::string> AskSaveFileName(Widget& form, const SaveFileRequest& request) {
  const GetSaveFileNameFunction get_save_file_name = GetSaveFileNameEntry();
  if (!get_save_file_name) {
    ShowMessageBox(*AnsiFromUtf8("La boîte « Enregistrer sous » de Windows n'a pas pu être ouverte."), std::string(),
                   MessageIcon::kError);
    return std::nullopt;
  }
  const std::wstring title = win32::WideFromAnsi(request.title);
  const std::wstring extension = win32::WideFromAnsi(request.extension);
  // "Page HTML (*.html)\0*.html\0\0": pairs of a description and its pattern.
  const std::wstring pattern = L"*." + extension;
  std::wstring filter = win32::WideFromAnsi(request.filter_description) + L" (" + pattern + L")";
  filter.push_back(L'\0');
  filter += pattern;
  filter.push_back(L'\0');
  filter.push_back(L'\0');

  const std::wstring proposed = win32::WideFromAnsi(request.default_name).substr(0, kPathChars - 1);
  for (;;) {
    std::vector<wchar_t> path(kPathChars, L'\0');
    proposed.copy(path.data(), proposed.size());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = win32::HandleOfWidget(form);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!get_save_file_name(&dialog)) return std::nullopt;  // cancelled, or the dialog failed
    path.back() = L'\0';
    if (std::optional<std::string> ansi = win32::AnsiFromWide(path.data())) return ansi;
    ShowMessageBox(*AnsiFromUtf8("Ce nom contient des caractères que le programme ne sait pas écrire : "
                                 "choisissez-en un autre."),
                   std::string(), MessageIcon::kError);
  }
}

}  // namespace forms::native
