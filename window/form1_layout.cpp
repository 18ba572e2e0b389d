/* form1_layout.cpp -- the main window's layout as data */
#include "window/form1.h"

// Outer size 531 x 480; coordinates are layout pixels relative to the parent's
// client area.
//
//   +--------------------------------------------------------+
//   |            [Panel4  générateur de CRC ]                |
//   |    [Panel2  Entrez votre chaine binaire multiple de 4  |
//   |             [Edit1 10010001                      ] ]   |
//   | [Panel1     choix du polynome générateur               |
//   |   ( ) sequence1  CCITT V41 (default) ...               |
//   |   ( ) sequence2 ... sequence6                       ]  |
//   |    [Panel3          Résultat                           |
//   |         [Edit2                        ] [calcul] ]     |
//   +--------------------------------------------------------+

namespace {

using forms::TControlKind;
using forms::TFont;

constexpr std::string_view kSansSerif = "MS Sans Serif";

constexpr TFont Font(forms::TColor color, int height) { return TFont{kSansSerif, height, color}; }

}  // namespace

// A row of the table, named after the TForm1 member that keeps its control: the
// name is written once, and the member is bound from it when the form is made.
#define CONTROL(member, ...) {#member, __VA_ARGS__, forms::TForm::Bind<&TForm1::member>}

const forms::TFormLayout& Form1Layout() {
  static const forms::TFormLayout layout{
      "Form1",
      {219, 158, 531, 480},
      "VORELK",
      forms::clBtnFace,
      Font(forms::clWindowText, -11),
      {
          // CONTROL(name, kind, parent, {left, top, width, height}, tab order, caption, font)
          CONTROL(Panel1, TControlKind::Panel, "", {8, 136, 497, 225}, 0, "", {}),
          CONTROL(Label2, TControlKind::Label, "Panel1", {104, 1, 259, 24}, -1,
              "choix du polynome générateur", Font(forms::clGreen, -19)),
          CONTROL(sequence2, TControlKind::RadioButton, "Panel1", {16, 72, 457, 17}, 0,
              "CRC 16       g(x)= x16 + x15 + x2 + 1 : procedure BSC",
              Font(forms::clWindowText, -16)),
          CONTROL(sequence3, TControlKind::RadioButton, "Panel1", {16, 104, 457, 17}, 1,
              "CRC 12       g(x)= x12 + x11 + x3 + x2 + x + 1 : procedure BSC",
              Font(forms::clWindowText, -16)),
          CONTROL(sequence4, TControlKind::RadioButton, "Panel1", {16, 136, 313, 17}, 2,
              "ARPA          g(x)= x24 + x23 + .........", Font(forms::clWindowText, -16)),
          CONTROL(sequence5, TControlKind::RadioButton, "Panel1", {16, 168, 265, 17}, 3,
              "Ethernet      g(x)= x32 + x26 + ..........", Font(forms::clWindowText, -16)),
          CONTROL(sequence1, TControlKind::RadioButton, "Panel1", {16, 40, 465, 17}, 4,
              "CCITT V41 (default)  g(x)= x16 + x12 + x5 + 1 : procedure HDLC",
              Font(forms::clWindowText, -16)),
          CONTROL(sequence6, TControlKind::RadioButton, "Panel1", {16, 200, 369, 17}, 5,
              "CAN             g(x)= x15+x14+x10+x8+x7+x4+x3+1", Font(forms::clWindowText, -16)),
          CONTROL(Panel2, TControlKind::Panel, "", {32, 56, 457, 73}, 1, "", {}),
          CONTROL(Label3, TControlKind::Label, "Panel2", {48, 8, 336, 24}, -1,
              "Entrez votre chaine binaire multiple de 4", Font(forms::clBlue, -19)),
          CONTROL(Edit1, TControlKind::Edit, "Panel2", {8, 44, 401, 21}, 0, "10010001", {}),
          CONTROL(Panel3, TControlKind::Panel, "", {32, 376, 457, 65}, 2, "", {}),
          CONTROL(Label4, TControlKind::Label, "Panel3", {176, 9, 66, 24}, -1, "Résultat",
              Font(forms::clRed, -19)),
          CONTROL(Edit2, TControlKind::Edit, "Panel3", {24, 36, 321, 21}, 0, "", {}),
          CONTROL(Button1, TControlKind::Button, "Panel3", {366, 24, 75, 25}, 1, "calcul",
              Font(forms::clBlack, -19)),
          CONTROL(Panel4, TControlKind::Panel, "", {96, 8, 313, 33}, 3, "", {}),
          CONTROL(Label1, TControlKind::Label, "Panel4", {46, 1, 208, 29}, -1, "générateur de CRC",
              Font(forms::clBlack, -24)),
      },
  };
  return layout;
}

#undef CONTROL
