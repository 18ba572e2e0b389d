/* form_division_layout.cpp -- the « Division pas à pas » window's layout as data */
#include "window/form_division.h"

// Outer size 1000 x 672, which is also the smallest: with its title bar and a
// task bar it fits a 1024 x 768 screen at 96 dpi. Coordinates are layout pixels
// relative to the parent's client area. Every field, list and view sits in a
// panel of its own after its label, which names it for screen readers.
//
// The division fills the left column. The right column shows one of three
// pages in the same place, picked by the drop-down list above it: the
// receiver, the shift register beside the division, the generator's
// analysis. When the window grows, the division's view takes the width and
// the views of both columns (the register's picture too) the height. The
// variant's row ends with the button that opens « Quel CRC ? » on the
// message, reached by Tab after « Enregistrer… ».
//
//   +-----------------------------------------------------------------------+
//   | [Message              ] [Générateur        v] [autre g(x)          ]  |
//   | [Diviser] [x] compacte [x] exercice [x] révéler [x] groupes [Copier][Enr.]
//   | Variante [             v] init [    ] xorout [    ] [x] entrée [x] sortie [Quel CRC ?]
//   |  generator message                                                    |
//   | [Résumé                          ] Colonne de droite [Récepteur       v]
//   | [Division                        ]  receiver:     | register:   | analysis:
//   | [                                ]  verdict       | Algorithme v| state
//   | [                                ]  [T XOR E   ]  | [picture  ] | [Analyser][Annuler]
//   | [                                ]  [E seul    ]  | [text     ] | [lines         ]
//   | [Première][Préc.][Suiv.][Dern.] [Aller à]  [Bit à inverser] [Motif E] |
//   | [Bit de quotient] [Votre reste ...] [Vérifier][Voir]  [Salve] [long.] |
//   |                                     [Erreur indét.][Effacer][Copier]  |
//   |  Étape k/N : ...                                                      |
//   |  step message                 score                                   |
//   +-----------------------------------------------------------------------+

namespace {

using forms::TControlKind;
using forms::TFont;

// The literal lives as long as the program, so this view never dangles, even from the static table
// below. Only Font() reads it: a change of face here reaches the form's own font and each row that
// calls Font(), while rows that pass {} name no face.
constexpr std::string_view kSansSerif = "MS Sans Serif";

// Takes the colour before the height, the reverse of TFont's own order, so the arguments must not
// be copied straight into a TFont. Heights are passed negative, which in Windows font terms asks
// for a character height and not a cell height: -11 is the window's 11 px text, and -13 makes the
// verdict and the step line stand out.
constexpr TFont Font(forms::TColor color, int height) { return TFont{kSansSerif, height, color}; }

// Anchor sets by what a control follows as the window grows.
constexpr forms::TAnchors kTopLeft = forms::akLeft | forms::akTop;
// Holding both left and right turns extra width into a wider control; without akBottom the height
// stays as designed. In a window 100 px wider, PanelMessage goes from 440 to 540, and the label
// and field inside it need the same set to go from 424 to 524, because anchors follow the parent's
// client area and not the window.
constexpr forms::TAnchors kTopWide = forms::akLeft | forms::akTop | forms::akRight;
// Without akLeft the control slides with the right edge and keeps its width. This makes room for
// the wide ones: with 100 px more, PanelMessage ends at 548 instead of 448 and PanelGenerator
// starts at 556 instead of 456, so the gap of 8 remains. Were both to stretch, they would overlap.
constexpr forms::TAnchors kTopRight = forms::akTop | forms::akRight;
// What this gives depends on the parent. ViewDivision grows both ways because PanelDivision does;
// ViewReceived only gets taller, as its panel keeps its width; ViewErrorAlone keeps its 372 x 102,
// as its panel never changes size.
constexpr forms::TAnchors kAllSides = forms::akLeft | forms::akTop | forms::akRight | forms::akBottom;
// For the step buttons and answer fields under the division view: they move down by exactly what
// PanelDivision gains. In a window 50 px taller the panel ends at 550 instead of 500 and the
// buttons start at 556 instead of 506, still 6 px below it. With akTop instead, the growing panel
// would cover them.
constexpr forms::TAnchors kBottomLeft = forms::akLeft | forms::akBottom;
// Used by LabelStep alone, the one status line that spans both columns (8 to 984). The two labels
// below it share that width, so each keeps to its own side.
constexpr forms::TAnchors kBottomWide = forms::akLeft | forms::akRight | forms::akBottom;
// Just one control in the right column, PanelReceived, may hold both top and bottom, since such a
// control takes the whole of the extra height. In a window 100 px taller it goes from 170 to 270
// and ends at 422, while PanelErrorAlone moves from 326 to 426. Give the second panel this set too
// and its top would stay at 326, under the first. To share the height between them takes code at
// resize time, not anchors.
constexpr forms::TAnchors kRightTall = forms::akTop | forms::akRight | forms::akBottom;
// The control keeps its size and its distance to the bottom right corner, so the receiver's fields
// and buttons move as one block. LabelScore uses it as well: it starts at 596, beside
// LabelStepMessage, which ends at 588 and stays on the left, so a wider window only moves them
// apart.
constexpr forms::TAnchors kBottomRight = forms::akRight | forms::akBottom;

}  // namespace

// CONTROL(member, anchors, kind, parent, {left, top, width, height}, tab order, caption, font)
#define CONTROL(member, anchors, ...) \
  {#member, __VA_ARGS__, forms::TForm::Bind<&TFormDivision::member>, anchors}

const forms::TFormLayout& FormDivisionLayout() {
  static const forms::TFormLayout layout{
      "FormDivision",
      {12, 4, 1000, 672},
      "Division pas à pas",
      forms::clBtnFace,
      Font(forms::clWindowText, -11),
      {
          // The message and the generator, across the top.
          CONTROL(PanelMessage, kTopWide, TControlKind::Panel, "", {8, 8, 440, 50}, 0, "", {}),
          CONTROL(LabelMessage, kTopWide, TControlKind::Label, "PanelMessage", {8, 6, 424, 16}, -1,
              "Message (chaine binaire ou texte)", {}),
          CONTROL(EditMessage, kTopWide, TControlKind::Edit, "PanelMessage", {8, 24, 424, 21}, 0,
              "", {}),
          CONTROL(PanelGenerator, kTopRight, TControlKind::Panel, "", {456, 8, 300, 50}, 1, "", {}),
          CONTROL(LabelGenerator, kTopLeft, TControlKind::Label, "PanelGenerator", {8, 6, 284, 16},
              -1, "Générateur", {}),
          CONTROL(ComboGenerator, kTopLeft, TControlKind::ComboBox, "PanelGenerator",
              {8, 24, 284, 21}, 0, "", {}),
          CONTROL(PanelTyped, kTopRight, TControlKind::Panel, "", {764, 8, 220, 50}, 2, "", {}),
          CONTROL(LabelTyped, kTopLeft, TControlKind::Label, "PanelTyped", {8, 6, 204, 16}, -1,
              "autre g(x) : bits ou polynôme", {}),
          CONTROL(EditGenerator, kTopLeft, TControlKind::Edit, "PanelTyped", {8, 24, 204, 21}, 0,
              "", {}),
          CONTROL(ButtonDivide, kTopLeft, TControlKind::Button, "", {8, 64, 90, 25}, 3, "Diviser",
              {}),
          CONTROL(CheckCompact, kTopLeft, TControlKind::CheckBox, "", {106, 68, 262, 17}, 4,
              "disposition compacte (sans les lignes 0…0)", {}),
          CONTROL(CheckExercise, kTopLeft, TControlKind::CheckBox, "", {374, 68, 104, 17}, 5,
              "mode exercice", {}),
          CONTROL(CheckReveal, kTopLeft, TControlKind::CheckBox, "", {484, 68, 130, 17}, 6,
              "révéler pas à pas", {}),
          CONTROL(CheckGroups, kTopLeft, TControlKind::CheckBox, "", {620, 68, 128, 17}, 7,
              "groupes de 4 bits", {}),
          CONTROL(ButtonCopy, kTopRight, TControlKind::Button, "", {756, 64, 122, 25}, 8,
              "Copier la division", {}),
          CONTROL(ButtonSave, kTopRight, TControlKind::Button, "", {884, 64, 100, 25}, 9,
              "Enregistrer…", {}),
          CONTROL(ButtonIdentify, kTopRight, TControlKind::Button, "", {848, 98, 136, 25}, 10,
              "Quel CRC ?…", {}),
          // The variant: a row of its own, the free parameters' fields
          // enabled only while « paramètres libres » is picked.
          CONTROL(PanelVariant, kTopLeft, TControlKind::Panel, "", {8, 94, 300, 33}, 11, "", {}),
          CONTROL(LabelVariant, kTopLeft, TControlKind::Label, "PanelVariant", {6, 9, 48, 16}, -1,
              "Variante", {}),
          CONTROL(ComboVariant, kTopLeft, TControlKind::ComboBox, "PanelVariant", {56, 6, 238, 21},
              0, "", {}),
          CONTROL(PanelInit, kTopLeft, TControlKind::Panel, "", {312, 94, 128, 33}, 12, "", {}),
          CONTROL(LabelInit, kTopLeft, TControlKind::Label, "PanelInit", {6, 9, 26, 16}, -1, "init",
              {}),
          CONTROL(EditInit, kTopLeft, TControlKind::Edit, "PanelInit", {34, 6, 88, 21}, 0, "", {}),
          CONTROL(PanelXorout, kTopLeft, TControlKind::Panel, "", {444, 94, 140, 33}, 13, "", {}),
          CONTROL(LabelXorout, kTopLeft, TControlKind::Label, "PanelXorout", {6, 9, 38, 16}, -1,
              "xorout", {}),
          CONTROL(EditXorout, kTopLeft, TControlKind::Edit, "PanelXorout", {46, 6, 88, 21}, 0, "",
              {}),
          CONTROL(CheckRefin, kTopLeft, TControlKind::CheckBox, "", {592, 102, 122, 17}, 14,
              "entrée réfléchie", {}),
          CONTROL(CheckRefout, kTopLeft, TControlKind::CheckBox, "", {718, 102, 122, 17}, 15,
              "sortie réfléchie", {}),
          CONTROL(LabelGeneratorMessage, kTopWide, TControlKind::Label, "", {8, 130, 976, 16}, -1, "",
              Font(forms::clMaroon, -11)),

          // The division, its steps and the exercise: the left column.
          CONTROL(PanelSummary, kTopWide, TControlKind::Panel, "", {8, 150, 580, 116}, 16, "", {}),
          CONTROL(LabelSummary, kTopWide, TControlKind::Label, "PanelSummary", {8, 4, 564, 16}, -1,
              "Résumé", {}),
          CONTROL(ViewSummary, kTopWide, TControlKind::LineView, "PanelSummary", {8, 22, 564, 88},
              0, "", {}),
          CONTROL(PanelDivision, kAllSides, TControlKind::Panel, "", {8, 270, 580, 230}, 17, "", {}),
          CONTROL(LabelDivision, kTopWide, TControlKind::Label, "PanelDivision", {8, 4, 564, 16},
              -1, "Division", {}),
          CONTROL(ViewDivision, kAllSides, TControlKind::LineView, "PanelDivision",
              {8, 22, 564, 202}, 0, "", {}),
          CONTROL(ButtonFirst, kBottomLeft, TControlKind::Button, "", {8, 506, 84, 25}, 18,
              "Première", {}),
          CONTROL(ButtonPrevious, kBottomLeft, TControlKind::Button, "", {96, 506, 84, 25}, 19,
              "Précédente", {}),
          CONTROL(ButtonNext, kBottomLeft, TControlKind::Button, "", {184, 506, 84, 25}, 20,
              "Suivante", {}),
          CONTROL(ButtonLast, kBottomLeft, TControlKind::Button, "", {272, 506, 84, 25}, 21,
              "Dernière", {}),
          CONTROL(PanelGoTo, kBottomLeft, TControlKind::Panel, "", {362, 502, 226, 33}, 22, "", {}),
          CONTROL(LabelGoTo, kTopLeft, TControlKind::Label, "PanelGoTo", {6, 9, 90, 16}, -1,
              "Aller à l'étape", {}),
          CONTROL(EditStep, kTopLeft, TControlKind::Edit, "PanelGoTo", {98, 6, 60, 21}, 0, "", {}),
          CONTROL(ButtonGoTo, kTopLeft, TControlKind::Button, "PanelGoTo", {162, 4, 58, 25}, 1,
              "Aller", {}),
          CONTROL(PanelAnswerBit, kBottomLeft, TControlKind::Panel, "", {8, 538, 150, 33}, 23, "",
              {}),
          CONTROL(LabelAnswerBit, kTopLeft, TControlKind::Label, "PanelAnswerBit", {6, 9, 88, 16},
              -1, "Bit de quotient", {}),
          CONTROL(EditAnswerBit, kTopLeft, TControlKind::Edit, "PanelAnswerBit", {96, 6, 48, 21}, 0,
              "", {}),
          CONTROL(PanelAnswer, kBottomLeft, TControlKind::Panel, "", {162, 538, 426, 33}, 24, "",
              {}),
          CONTROL(LabelAnswer, kTopLeft, TControlKind::Label, "PanelAnswer", {6, 9, 70, 16}, -1,
              "Votre reste", {}),
          CONTROL(EditAnswer, kTopLeft, TControlKind::Edit, "PanelAnswer", {78, 6, 200, 21}, 0, "",
              {}),
          CONTROL(ButtonAnswer, kTopLeft, TControlKind::Button, "PanelAnswer", {284, 4, 66, 25}, 1,
              "Vérifier", {}),
          CONTROL(ButtonReveal, kTopLeft, TControlKind::Button, "PanelAnswer", {354, 4, 66, 25}, 2,
              "Voir", {}),

          // The right column's pages, one shown at a time in the same place.
          CONTROL(PanelPage, kTopRight, TControlKind::Panel, "", {596, 146, 388, 27}, 25, "", {}),
          CONTROL(LabelPage, kTopLeft, TControlKind::Label, "PanelPage", {0, 6, 112, 16}, -1,
              "Colonne de droite", {}),
          CONTROL(ComboPage, kTopLeft, TControlKind::ComboBox, "PanelPage", {114, 3, 274, 21}, 0, "", {}),

          // The receiver: the right column, as wide as it is designed.
          CONTROL(LabelReceiver, kTopRight, TControlKind::Label, "", {596, 174, 388, 16}, -1,
              "Récepteur : la trame T = M suivi de R, divisée sans zéros ajoutés", {}),
          CONTROL(LabelVerdict, kTopRight, TControlKind::Label, "", {596, 192, 388, 18}, -1, "",
              Font(forms::clNavy, -13)),
          CONTROL(PanelReceived, kRightTall, TControlKind::Panel, "", {596, 212, 388, 110}, 26, "",
              {}),
          CONTROL(LabelReceived, kTopWide, TControlKind::Label, "PanelReceived", {8, 4, 372, 16},
              -1, "Division de T XOR E (cliquez sur un bit pour l'inverser)", {}),
          CONTROL(ViewReceived, kAllSides, TControlKind::LineView, "PanelReceived",
              {8, 22, 372, 82}, 0, "", {}),
          CONTROL(PanelErrorAlone, kBottomRight, TControlKind::Panel, "", {596, 326, 388, 130}, 27,
              "", {}),
          CONTROL(LabelErrorAlone, kTopWide, TControlKind::Label, "PanelErrorAlone",
              {8, 4, 372, 16}, -1, "Division de E seul (même reste)", {}),
          CONTROL(ViewErrorAlone, kAllSides, TControlKind::LineView, "PanelErrorAlone",
              {8, 22, 372, 102}, 0, "", {}),
          CONTROL(PanelFlip, kBottomRight, TControlKind::Panel, "", {596, 460, 200, 33}, 28, "", {}),
          CONTROL(LabelFlip, kTopLeft, TControlKind::Label, "PanelFlip", {6, 9, 76, 16}, -1,
              "Bit à inverser", {}),
          CONTROL(EditFlip, kTopLeft, TControlKind::Edit, "PanelFlip", {84, 6, 44, 21}, 0, "", {}),
          CONTROL(ButtonFlip, kTopLeft, TControlKind::Button, "PanelFlip", {132, 4, 62, 25}, 1,
              "Inverser", {}),
          CONTROL(PanelPattern, kBottomRight, TControlKind::Panel, "", {800, 460, 184, 33}, 29, "",
              {}),
          CONTROL(LabelPattern, kTopLeft, TControlKind::Label, "PanelPattern", {6, 9, 46, 16}, -1,
              "Motif E", {}),
          CONTROL(EditPattern, kTopLeft, TControlKind::Edit, "PanelPattern", {54, 6, 60, 21}, 0, "",
              {}),
          CONTROL(ButtonPattern, kTopLeft, TControlKind::Button, "PanelPattern", {118, 4, 62, 25}, 1,
              "Appliquer", {}),
          CONTROL(PanelBurstPosition, kBottomRight, TControlKind::Panel, "", {596, 496, 150, 33}, 30,
              "", {}),
          CONTROL(LabelBurstPosition, kTopLeft, TControlKind::Label, "PanelBurstPosition",
              {6, 9, 82, 16}, -1, "Salve : position", {}),
          CONTROL(EditBurstPosition, kTopLeft, TControlKind::Edit, "PanelBurstPosition",
              {90, 6, 54, 21}, 0, "", {}),
          CONTROL(PanelBurstLength, kBottomRight, TControlKind::Panel, "", {750, 496, 120, 33}, 31,
              "", {}),
          CONTROL(LabelBurstLength, kTopLeft, TControlKind::Label, "PanelBurstLength",
              {6, 9, 50, 16}, -1, "longueur", {}),
          CONTROL(EditBurstLength, kTopLeft, TControlKind::Edit, "PanelBurstLength",
              {58, 6, 56, 21}, 0, "", {}),
          CONTROL(ButtonBurst, kBottomRight, TControlKind::Button, "", {874, 500, 110, 25}, 32,
              "Ajouter la salve", {}),
          CONTROL(ButtonUndetectable, kBottomRight, TControlKind::Button, "", {596, 534, 130, 25},
              33, "Erreur indétectable", {}),
          CONTROL(ButtonClearError, kBottomRight, TControlKind::Button, "", {730, 534, 80, 25}, 34,
              "Effacer E", {}),
          CONTROL(ButtonCopyReceiver, kBottomRight, TControlKind::Button, "", {814, 534, 170, 25},
              35, "Copier le récepteur", {}),
          CONTROL(LabelReceiverMessage, kBottomRight, TControlKind::Label, "", {596, 564, 388, 32},
              -1, "", Font(forms::clMaroon, -11)),

          // The shift register: its picture grows with the window.
          CONTROL(PanelAlgorithm, kTopRight, TControlKind::Panel, "", {596, 174, 388, 33}, 36, "", {}),
          CONTROL(LabelAlgorithm, kTopLeft, TControlKind::Label, "PanelAlgorithm", {6, 9, 60, 16}, -1,
              "Algorithme", {}),
          CONTROL(ComboAlgorithm, kTopLeft, TControlKind::ComboBox, "PanelAlgorithm", {68, 6, 314, 21}, 0,
              "", {}),
          CONTROL(PanelRegisterPicture, kRightTall, TControlKind::Panel, "", {596, 210, 388, 214}, 37, "",
              {}),
          CONTROL(LabelRegisterPicture, kTopWide, TControlKind::Label, "PanelRegisterPicture",
              {8, 4, 372, 16}, -1, "Registre à décalage", {}),
          CONTROL(PictureRegister, kAllSides, TControlKind::Picture, "PanelRegisterPicture",
              {8, 22, 372, 186}, 0, "", {}),
          CONTROL(PanelRegisterText, kBottomRight, TControlKind::Panel, "", {596, 428, 388, 102}, 38, "",
              {}),
          CONTROL(LabelRegisterText, kTopWide, TControlKind::Label, "PanelRegisterText", {8, 4, 372, 16},
              -1, "Le registre en texte", {}),
          CONTROL(ViewRegister, kAllSides, TControlKind::LineView, "PanelRegisterText", {8, 22, 372, 74},
              0, "", {}),
          CONTROL(ButtonCopyRegister, kBottomRight, TControlKind::Button, "", {814, 534, 170, 25}, 39,
              "Copier le registre", {}),

          // The generator's analysis: what it detects, and the errors it misses.
          CONTROL(LabelAnalysisState, kTopRight, TControlKind::Label, "", {596, 174, 388, 18}, -1, "",
              Font(forms::clNavy, -11)),
          CONTROL(ButtonAnalyse, kTopRight, TControlKind::Button, "", {596, 194, 90, 25}, 40, "Analyser",
              {}),
          CONTROL(ButtonCancelAnalysis, kTopRight, TControlKind::Button, "", {690, 194, 90, 25}, 41,
              "Annuler", {}),
          CONTROL(PanelAnalysis, kRightTall, TControlKind::Panel, "", {596, 222, 388, 308}, 42, "", {}),
          CONTROL(LabelAnalysis, kTopWide, TControlKind::Label, "PanelAnalysis", {8, 4, 372, 16}, -1,
              "Analyse du générateur", {}),
          CONTROL(ViewAnalysis, kAllSides, TControlKind::LineView, "PanelAnalysis", {8, 22, 372, 280}, 0,
              "", {}),
          CONTROL(ButtonInject, kBottomRight, TControlKind::Button, "", {596, 534, 214, 25}, 43,
              "Injecter l'erreur de la ligne", {}),
          CONTROL(ButtonCopyAnalysis, kBottomRight, TControlKind::Button, "", {814, 534, 170, 25}, 44,
              "Copier l'analyse", {}),
          CONTROL(LabelAnalysisMessage, kBottomRight, TControlKind::Label, "", {596, 564, 388, 32}, -1, "",
              Font(forms::clMaroon, -11)),

          // The status lines, across the bottom: read out when they change.
          CONTROL(LabelStep, kBottomWide, TControlKind::Label, "", {8, 600, 976, 18}, -1, "",
              Font(forms::clNavy, -13)),
          CONTROL(LabelStepMessage, kBottomLeft, TControlKind::Label, "", {8, 620, 580, 16}, -1, "",
              Font(forms::clMaroon, -11)),
          CONTROL(LabelScore, kBottomRight, TControlKind::Label, "", {596, 620, 388, 16}, -1, "",
              {}),
      },
      true,
  };
  return layout;
}

#undef CONTROL
