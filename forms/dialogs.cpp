/* dialogs.cpp -- the system's file dialogs, with a way round them for checks */
#include "forms/dialogs.h"

#include <cstdlib>

#include "forms/controls.h"
#include "forms/native.h"
#include "forms/text.h"

#ifdef _WIN32
#include <cwchar>
#endif

namespace forms {
namespace {

SaveFileNameAnswer& TestAnswer() {
  static SaveFileNameAnswer answer;
  return answer;
}

// The environment's answer in place of the dialog: nullopt when the variable is
// unset; an empty path when it says cancel.
std::optional<std::string> EnvironmentAnswer() {
#ifdef _WIN32
  const wchar_t* value = _wgetenv(L"VORELK_SAVE_FILE_NAME");
  if (!value) return std::nullopt;
  const std::wstring_view wide(value);
  return AnsiFromUtf16(std::u16string(wide.begin(), wide.end())).value_or(std::string());
#else
  const char* value = std::getenv("VORELK_SAVE_FILE_NAME");
  if (!value) return std::nullopt;
  return AnsiFromUtf8(value).value_or(std::string());
#endif
}

}  // namespace

void SetSaveFileNameForTests(SaveFileNameAnswer answer) { TestAnswer() = std::move(answer); }

std::optional<std::string> AskSaveFileName(TForm& owner, std::string_view title, std::string_view default_name,
                                           std::string_view filter_description, std::string_view extension) {
  if (const SaveFileNameAnswer& answer = TestAnswer()) return answer(default_name);
  if (std::optional<std::string> path = EnvironmentAnswer()) {
    if (path->empty()) return std::nullopt;
    return path;
  }
  native::SaveFileRequest request;
  request.title = std::string(title);
  request.default_name = std::string(default_name);
  request.filter_description = std::string(filter_description);
  request.extension = std::string(extension);
  return native::AskSaveFileName(owner.Native(), request);
}

}  // namespace forms
