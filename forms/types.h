/* types.h -- colours, fonts and rectangles of the form toolkit */
#ifndef VORELK_FORMS_TYPES_H
#define VORELK_FORMS_TYPES_H

#include <cstdint>
#include <string_view>

namespace forms {

struct TColor {
  std::uint8_t red, green, blue;
  friend bool operator==(TColor a, TColor b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
  friend bool operator!=(TColor a, TColor b) { return !(a == b); }
};

// The named colours, as their usual RGB values; button faces in the classic grey.
inline constexpr TColor clBlack{0x00, 0x00, 0x00};
inline constexpr TColor clWindowText{0x00, 0x00, 0x00};
inline constexpr TColor clGreen{0x00, 0x80, 0x00};
inline constexpr TColor clBlue{0x00, 0x00, 0xFF};
inline constexpr TColor clRed{0xFF, 0x00, 0x00};
inline constexpr TColor clNavy{0x00, 0x00, 0x80};
inline constexpr TColor clMaroon{0x80, 0x00, 0x00};
inline constexpr TColor clBtnFace{0xD4, 0xD0, 0xC8};
inline constexpr TColor clWindow{0xFF, 0xFF, 0xFF};

// `height` follows the layout convention: a negative value is the character
// height in pixels (at 96 dpi). Every font here is regular weight.
struct TFont {
  std::string_view name;
  int height;
  TColor color;

  int PixelHeight() const { return height < 0 ? -height : height; }
  friend bool operator==(const TFont& a, const TFont& b) {
    return a.name == b.name && a.height == b.height && a.color == b.color;
  }
};

// The font of a control with no font of its own and no parent to take one from:
// the classic dialog font.
inline constexpr TFont kDefaultFont{"MS Sans Serif", -11, clWindowText};

// Position and size in layout pixels (96 dpi), relative to the parent's client area.
struct TRect {
  int left, top, width, height;
  friend bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  }
};

struct TSize {
  int width, height;
  friend bool operator==(const TSize& a, const TSize& b) {
    return a.width == b.width && a.height == b.height;
  }
};

// The edges of its parent a control keeps its distance to when the parent's
// size changes: tied to left and right it stretches, to the right alone it
// moves, to neither it keeps its centre where it was in proportion (likewise
// top and bottom).
enum TAnchor : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

// A key with its modifiers, as the classic toolkit codes it: the key's virtual
// key code in the low byte (vkF2, 'A'..'Z', '0'..'9'), scShift, scCtrl and
// scAlt above. Build one with ShortCut().
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr std::uint16_t vkF1 = 0x70;  // F1 to F12 follow in order
inline constexpr std::uint16_t vkF2 = vkF1 + 1;
inline constexpr std::uint16_t vkF12 = vkF1 + 11;
inline constexpr std::uint16_t vkNumpad0 = 0x60;   // the keypad's 0
inline constexpr std::uint16_t vkAdd = 0x6B;       // the keypad's +
inline constexpr std::uint16_t vkSubtract = 0x6D;  // the keypad's -
inline constexpr std::uint16_t vkOemPlus = 0xBB;   // the main keyboard's + key (= + on a US keyboard)
inline constexpr std::uint16_t vkOemMinus = 0xBD;  // the main keyboard's - key

// '+' needs Shift on many keyboards (Shift and = on a US one) and not on
// others: a shortcut on vkOemPlus is met whether Shift is held or not.
constexpr bool ShortCutIgnoresShift(std::uint16_t key) { return key == vkOemPlus; }

constexpr TShortCut ShortCut(std::uint16_t key, TShortCut shift = 0) {
  return static_cast<TShortCut>((key & 0xFF) | (shift & (scShift | scCtrl | scAlt)));
}
constexpr std::uint16_t ShortCutKey(TShortCut shortcut) { return shortcut & 0xFF; }

}  // namespace forms

#endif
