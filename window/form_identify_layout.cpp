/* form_identify_layout.cpp -- the « Quel CRC ? » window's layout as data */
#include "window/form_identify.h"

// Outer size 640 x 390, which is also the smallest: it fits a 1024 x 768
// screen with room to spare. Coordinates are layout pixels relative to the
// parent's client area. Each field and the view sit in a panel of their own
// after their label, which names them for screen readers.
//
// When the window grows, the message field and the answer take the width, the
// answer the height.
//
//   +--------------------------------------------------------------+
//   | [Message (chaine binaire ou texte)                         ] |
//   | [CRC obtenu                     ] [Chercher]                 |
//   | [Réponse                                                   ] |
//   | [                                                          ] |
//   |  notice                                                      |
//   +--------------------------------------------------------------+

namespace {

using forms::TControlKind;
using forms::TFont;

constexpr std::string_view kSansSerif = "MS Sans Serif";

constexpr TFont Font(forms::TColor color, int height) { return TFont{kSansSerif, height, color}; }

constexpr forms::TAnchors kTopLeft = forms::akLeft | forms::akTop;
constexpr forms::TAnchors kTopWide = forms::akLeft | forms::akTop | forms::akRight;
constexpr forms::TAnchors kAllSides = forms::akLeft | forms::akTop | forms::akRight | forms::akBottom;
constexpr forms::TAnchors kBottomWide = forms::akLeft | forms::akRight | forms::akBottom;

}  // namespace

// CONTROL(member, anchors, kind, parent, {left, top, width, height}, tab order, caption, font)
#define CONTROL(member, anchors, ...) \
  {#member, __VA_ARGS__, forms::TForm::Bind<&TFormIdentify::member>, anchors}

const forms::TFormLayout& FormIdentifyLayout() {
  static const forms::TFormLayout layout{
      "FormIdentify",
      {40, 40, 640, 390},
      "Quel CRC ?",
      forms::clBtnFace,
      Font(forms::clWindowText, -11),
      {
          CONTROL(PanelMessage, kTopWide, TControlKind::Panel, "", {8, 8, 616, 50}, 0, "", {}),
          CONTROL(LabelMessage, kTopWide, TControlKind::Label, "PanelMessage", {8, 6, 600, 16}, -1,
              "Message (chaine binaire ou texte)", {}),
          CONTROL(EditMessage, kTopWide, TControlKind::Edit, "PanelMessage", {8, 24, 600, 21}, 0, "",
              {}),
          CONTROL(PanelCrc, kTopLeft, TControlKind::Panel, "", {8, 62, 340, 50}, 1, "", {}),
          CONTROL(LabelCrc, kTopLeft, TControlKind::Label, "PanelCrc", {8, 6, 324, 16}, -1,
              "CRC obtenu (hexadécimal, 0x et blancs permis)", {}),
          CONTROL(EditCrc, kTopLeft, TControlKind::Edit, "PanelCrc", {8, 24, 324, 21}, 0, "", {}),
          CONTROL(ButtonSearch, kTopLeft, TControlKind::Button, "", {356, 84, 90, 25}, 2, "Chercher",
              {}),
          CONTROL(PanelAnswer, kAllSides, TControlKind::Panel, "", {8, 116, 616, 212}, 3, "", {}),
          CONTROL(LabelAnswer, kTopWide, TControlKind::Label, "PanelAnswer", {8, 4, 600, 16}, -1,
              "Réponse : les variantes qui donnent ce CRC", {}),
          CONTROL(ViewAnswer, kAllSides, TControlKind::LineView, "PanelAnswer", {8, 22, 600, 184}, 0,
              "", {}),
          // Read out when it changes.
          CONTROL(LabelNotice, kBottomWide, TControlKind::Label, "", {8, 334, 616, 18}, -1, "",
              Font(forms::clNavy, -13)),
      },
      true,
  };
  return layout;
}

#undef CONTROL
