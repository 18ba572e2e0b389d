/* clipboard.cpp -- what a copy may put on the clipboard, one rule for both builds */
#include "forms/clipboard.h"

#include <string>

#include "forms/application.h"
#include "forms/text.h"

namespace forms {

std::size_t Utf8Size(std::string_view ansi) {
  std::size_t size = 0;
  for (char c : ansi) {
    const char32_t code = CodePointFromAnsi(c);
    size += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
  }
  return size;
}

std::string_view CopyTooLargeMessage() {
  static const std::string message = *AnsiFromUtf8(
      "Le texte est trop long pour être copié : 64 Mio au plus. Le presse-papiers n'a pas changé.");
  return message;
}

void CopyAsked(std::string_view text) {
  if (CopyToClipboard(text) == TCopyResult::TooLarge && Application) {
    Application->MessageBox(CopyTooLargeMessage());
  }
}

}  // namespace forms
