/* picture_sample.h -- a small form with a labelled picture, for the checks of both builds */
#ifndef VORELK_TESTS_PICTURE_SAMPLE_H
#define VORELK_TESTS_PICTURE_SAMPLE_H

#include <string>

#include "forms/controls.h"
#include "forms/layout.h"
#include "forms/picture.h"

namespace forms::sample {

//  +-----------------------------------+
//  | Registre à décalage :             |
//  | +-------------------------------+ |
//  | | [1][0][0][1] (+) -->          | |  PictureRegister (tab 0)
//  | +-------------------------------+ |
//  | [Suivant]                         |  ButtonNext (tab 1)
//  +-----------------------------------+
inline const TFormLayout& PictureLayout() {
  static const TFormLayout layout{
      "PictureForm",
      {10, 10, 360, 260},
      "IMAGE",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"PanelRegister", TControlKind::Panel, "", {8, 8, 336, 176}, 0, "", {}},
          {"LabelRegister", TControlKind::Label, "PanelRegister", {8, 6, 320, 16}, -1,
           "Registre à décalage :", {}},
          {"PictureRegister", TControlKind::Picture, "PanelRegister", {8, 24, 208, 108}, 0, "", {}},
          {"ButtonNext", TControlKind::Button, "", {8, 192, 90, 25}, 1, "Suivant", {}},
      },
  };
  return layout;
}

// Filled colours a check finds again in the window's pixels.
inline constexpr TColor kCellFill{0xC0, 0x20, 0x20};
inline constexpr TColor kGateFill{0x20, 0x40, 0xC0};

// A drawing of 100 x 50 units: a cell box at (10, 10) of 30 x 30, a XOR gate
// (a circle) at (60, 10) of 30 x 30, an arrow between them.
inline TDrawing RegisterDrawing() {
  TDrawing drawing;
  drawing.size = {100, 50};
  TShape cell{TShapeKind::Box};
  cell.rect = {10, 10, 30, 30};
  cell.fill = kCellFill;
  cell.text = "1";
  cell.bold = true;
  TShape gate{TShapeKind::Circle};
  gate.rect = {60, 10, 30, 30};
  gate.fill = kGateFill;
  gate.text = "+";
  TShape arrow{TShapeKind::Arrow};
  arrow.from = {40, 25};
  arrow.to = {60, 25};
  TShape caption{TShapeKind::Text};
  caption.rect = {0, 42, 100, 8};
  caption.text = "entr\xE9" "e";
  caption.font_height = 8;
  drawing.shapes = {cell, gate, arrow, caption};
  return drawing;
}

// The text equivalents a step after another shows (Windows-1252).
inline std::string RegisterDescription(int step) {
  return step % 2 == 0 ? "Cellule x0 : 1. Porte XOR avant x0.\nEntr\xE9" "e : bit 1.\n"
                       : "Cellule x0 : 0. Porte XOR avant x0.\nEntr\xE9" "e : bit 0.\n";
}

}  // namespace forms::sample

#endif
