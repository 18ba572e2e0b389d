/* paste_cases.h -- texts as a clipboard holds them, and what a field keeps of each */
#ifndef VORELK_TESTS_PASTE_CASES_H
#define VORELK_TESTS_PASTE_CASES_H

#include <optional>
#include <string>
#include <vector>

namespace forms {

struct PasteCase {
  const char* what;
  std::string pasted;  // UTF-8, as a clipboard holds it
  std::optional<std::string> kept;  // Windows-1252; nullopt: refused whole
};

inline const std::vector<PasteCase>& PasteCases() {
  static const std::vector<PasteCase> cases = {
      {"a result copied back", "1001 0011 1001 1000 ", "1001 0011 1001 1000 "},
      {"a trailing blank", "ABC ", "ABC "},
      {"a tab inside", "AB\tC", "AB\tC"},
      {"blanks at both ends", "  é\t", "  \xE9\t"},
      {"a copied line (LF)", "ABCD\n", "ABCD"},
      {"a copied line (CR LF)", "ABCD\r\n", "ABCD"},
      {"a copied line (CR)", "ABCD\r", "ABCD"},
      {"a line break alone", "\n", ""},
      {"two line breaks at the end", "ABCD\n\n", std::nullopt},
      {"two lines", "1001\n0001\n", std::nullopt},
      {"two lines (CR LF)", "1001\r\n0001", std::nullopt},
      {"a line break first", "\nABCD", std::nullopt},
      {"a character with no code", "10\u4E2D", std::nullopt},
  };
  return cases;
}

}  // namespace forms

#endif
