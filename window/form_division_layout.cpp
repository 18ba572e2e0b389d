/* form_division_layout.cpp -- the « Division pas à pas » window's layout as data */
#include "window/form_division.h"

// Outer size 976 x 910; coordinates are layout pixels relative to the parent's
// client area. Every field, list and view sits in a panel of its own after its
// label, which names it for screen readers.
//
//   +------------------------------------------------------------------------+
//   | [Message            ] [Générateur        v] [autre g(x)]               |
//   | [Diviser] [x] disposition compacte  [x] mode exercice   [Copier ...]   |
//   | [Résumé: generator, M, Q, R, the check                              ]  |
//   | [Division: ruler, quotient, dividend, the steps' rows               ]  |
//   | [Première][Précédente][Suivante][Dernière] [Aller à l'étape ..] [Reste]|
//   |  Étape k/N : ...                                                       |
//   |  Récepteur ... verdict                                                 |
//   | [Division de T XOR E            ] [Division de E seul              ]   |
//   | [Bit à inverser] [Motif E] [Salve : position] [longueur] [Ajouter]     |
//   | [Erreur indétectable] [Effacer E] [Copier le récepteur]  message       |
//   +------------------------------------------------------------------------+

namespace {

using forms::TControlKind;
using forms::TFont;

constexpr std::string_view kSansSerif = "MS Sans Serif";

constexpr TFont Font(forms::TColor color, int height) { return TFont{kSansSerif, height, color}; }

}  // namespace

#define CONTROL(member, ...) {#member, __VA_ARGS__, forms::TForm::Bind<&TFormDivision::member>}

const forms::TFormLayout& FormDivisionLayout() {
  static const forms::TFormLayout layout{
      "FormDivision",
      {250, 40, 976, 910},
      "Division pas à pas",
      forms::clBtnFace,
      Font(forms::clWindowText, -11),
      {
          // CONTROL(name, kind, parent, {left, top, width, height}, tab order, caption, font)
          CONTROL(PanelMessage, TControlKind::Panel, "", {8, 8, 452, 50}, 0, "", {}),
          CONTROL(LabelMessage, TControlKind::Label, "PanelMessage", {8, 6, 436, 16}, -1,
              "Message (chaine binaire ou texte)", {}),
          CONTROL(EditMessage, TControlKind::Edit, "PanelMessage", {8, 24, 436, 21}, 0, "", {}),
          CONTROL(PanelGenerator, TControlKind::Panel, "", {468, 8, 300, 50}, 1, "", {}),
          CONTROL(LabelGenerator, TControlKind::Label, "PanelGenerator", {8, 6, 284, 16}, -1,
              "Générateur", {}),
          CONTROL(ComboGenerator, TControlKind::ComboBox, "PanelGenerator", {8, 24, 284, 21}, 0,
              "", {}),
          CONTROL(PanelTyped, TControlKind::Panel, "", {776, 8, 176, 50}, 2, "", {}),
          CONTROL(LabelTyped, TControlKind::Label, "PanelTyped", {8, 6, 160, 16}, -1,
              "autre g(x) : bits ou polynôme", {}),
          CONTROL(EditGenerator, TControlKind::Edit, "PanelTyped", {8, 24, 160, 21}, 0, "", {}),
          CONTROL(ButtonDivide, TControlKind::Button, "", {8, 64, 96, 25}, 3, "Diviser", {}),
          CONTROL(CheckCompact, TControlKind::CheckBox, "", {116, 68, 290, 17}, 4,
              "disposition compacte (sans les lignes 0…0)", {}),
          CONTROL(CheckExercise, TControlKind::CheckBox, "", {416, 68, 150, 17}, 5,
              "mode exercice", {}),
          CONTROL(ButtonCopy, TControlKind::Button, "", {812, 64, 140, 25}, 6,
              "Copier la division", {}),
          CONTROL(LabelGeneratorMessage, TControlKind::Label, "", {8, 94, 944, 16}, -1, "",
              Font(forms::clMaroon, -11)),
          CONTROL(PanelSummary, TControlKind::Panel, "", {8, 114, 944, 148}, 7, "", {}),
          CONTROL(LabelSummary, TControlKind::Label, "PanelSummary", {8, 4, 928, 16}, -1,
              "Résumé", {}),
          CONTROL(ViewSummary, TControlKind::LineView, "PanelSummary", {8, 22, 928, 120}, 0, "",
              {}),
          CONTROL(PanelDivision, TControlKind::Panel, "", {8, 266, 944, 236}, 8, "", {}),
          CONTROL(LabelDivision, TControlKind::Label, "PanelDivision", {8, 4, 928, 16}, -1,
              "Division", {}),
          CONTROL(ViewDivision, TControlKind::LineView, "PanelDivision", {8, 22, 928, 208}, 0,
              "", {}),
          CONTROL(ButtonFirst, TControlKind::Button, "", {8, 508, 90, 25}, 9, "Première", {}),
          CONTROL(ButtonPrevious, TControlKind::Button, "", {102, 508, 90, 25}, 10,
              "Précédente", {}),
          CONTROL(ButtonNext, TControlKind::Button, "", {196, 508, 90, 25}, 11, "Suivante", {}),
          CONTROL(ButtonLast, TControlKind::Button, "", {290, 508, 90, 25}, 12, "Dernière", {}),
          CONTROL(PanelGoTo, TControlKind::Panel, "", {388, 504, 240, 33}, 13, "", {}),
          CONTROL(LabelGoTo, TControlKind::Label, "PanelGoTo", {6, 9, 96, 16}, -1,
              "Aller à l'étape", {}),
          CONTROL(EditStep, TControlKind::Edit, "PanelGoTo", {104, 6, 64, 21}, 0, "", {}),
          CONTROL(ButtonGoTo, TControlKind::Button, "PanelGoTo", {174, 4, 60, 25}, 1, "Aller",
              {}),
          CONTROL(PanelAnswer, TControlKind::Panel, "", {636, 504, 316, 33}, 14, "", {}),
          CONTROL(LabelAnswer, TControlKind::Label, "PanelAnswer", {6, 9, 76, 16}, -1,
              "Votre reste", {}),
          CONTROL(EditAnswer, TControlKind::Edit, "PanelAnswer", {84, 6, 110, 21}, 0, "", {}),
          CONTROL(ButtonAnswer, TControlKind::Button, "PanelAnswer", {198, 4, 58, 25}, 1,
              "Vérifier", {}),
          CONTROL(ButtonReveal, TControlKind::Button, "PanelAnswer", {260, 4, 50, 25}, 2, "Voir",
              {}),
          CONTROL(LabelStep, TControlKind::Label, "", {8, 542, 944, 18}, -1, "",
              Font(forms::clNavy, -13)),
          CONTROL(LabelStepMessage, TControlKind::Label, "", {8, 562, 944, 16}, -1, "",
              Font(forms::clMaroon, -11)),
          CONTROL(LabelReceiver, TControlKind::Label, "", {8, 584, 944, 16}, -1,
              "Récepteur : la trame T = M suivi de R, divisée sans zéros ajoutés", {}),
          CONTROL(LabelVerdict, TControlKind::Label, "", {8, 602, 944, 18}, -1, "",
              Font(forms::clNavy, -13)),
          CONTROL(PanelReceived, TControlKind::Panel, "", {8, 624, 468, 170}, 15, "", {}),
          CONTROL(LabelReceived, TControlKind::Label, "PanelReceived", {8, 4, 452, 16}, -1,
              "Division de T XOR E (cliquez un bit pour l'inverser)", {}),
          CONTROL(ViewReceived, TControlKind::LineView, "PanelReceived", {8, 22, 452, 142}, 0,
              "", {}),
          CONTROL(PanelErrorAlone, TControlKind::Panel, "", {484, 624, 468, 170}, 16, "", {}),
          CONTROL(LabelErrorAlone, TControlKind::Label, "PanelErrorAlone", {8, 4, 452, 16}, -1,
              "Division de E seul (même reste)", {}),
          CONTROL(ViewErrorAlone, TControlKind::LineView, "PanelErrorAlone", {8, 22, 452, 142},
              0, "", {}),
          CONTROL(PanelFlip, TControlKind::Panel, "", {8, 800, 214, 33}, 17, "", {}),
          CONTROL(LabelFlip, TControlKind::Label, "PanelFlip", {6, 9, 76, 16}, -1,
              "Bit à inverser", {}),
          CONTROL(EditFlip, TControlKind::Edit, "PanelFlip", {84, 6, 60, 21}, 0, "", {}),
          CONTROL(ButtonFlip, TControlKind::Button, "PanelFlip", {148, 4, 60, 25}, 1, "Inverser",
              {}),
          CONTROL(PanelPattern, TControlKind::Panel, "", {226, 800, 290, 33}, 18, "", {}),
          CONTROL(LabelPattern, TControlKind::Label, "PanelPattern", {6, 9, 50, 16}, -1,
              "Motif E", {}),
          CONTROL(EditPattern, TControlKind::Edit, "PanelPattern", {58, 6, 160, 21}, 0, "", {}),
          CONTROL(ButtonPattern, TControlKind::Button, "PanelPattern", {222, 4, 62, 25}, 1,
              "Appliquer", {}),
          CONTROL(PanelBurstPosition, TControlKind::Panel, "", {520, 800, 150, 33}, 19, "", {}),
          CONTROL(LabelBurstPosition, TControlKind::Label, "PanelBurstPosition", {6, 9, 82, 16},
              -1, "Salve : position", {}),
          CONTROL(EditBurstPosition, TControlKind::Edit, "PanelBurstPosition", {90, 6, 54, 21},
              0, "", {}),
          CONTROL(PanelBurstLength, TControlKind::Panel, "", {674, 800, 120, 33}, 20, "", {}),
          CONTROL(LabelBurstLength, TControlKind::Label, "PanelBurstLength", {6, 9, 50, 16}, -1,
              "longueur", {}),
          CONTROL(EditBurstLength, TControlKind::Edit, "PanelBurstLength", {58, 6, 56, 21}, 0,
              "", {}),
          CONTROL(ButtonBurst, TControlKind::Button, "", {798, 804, 154, 25}, 21,
              "Ajouter la salve", {}),
          CONTROL(ButtonUndetectable, TControlKind::Button, "", {8, 838, 160, 25}, 22,
              "Erreur indétectable", {}),
          CONTROL(ButtonClearError, TControlKind::Button, "", {174, 838, 90, 25}, 23, "Effacer E",
              {}),
          CONTROL(ButtonCopyReceiver, TControlKind::Button, "", {270, 838, 150, 25}, 24,
              "Copier le récepteur", {}),
          CONTROL(LabelReceiverMessage, TControlKind::Label, "", {428, 842, 524, 16}, -1, "",
              Font(forms::clMaroon, -11)),
      },
  };
  return layout;
}

#undef CONTROL
