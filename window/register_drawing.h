/* register_drawing.h -- the shift register drawn: cells, XOR gates, arrows, the bits in and out */
#ifndef VORELK_WINDOW_REGISTER_DRAWING_H
#define VORELK_WINDOW_REGISTER_DRAWING_H

#include <cstddef>

#include "calc/shift_register.h"
#include "forms/drawing.h"

// The register after `clock` as calc::RegisterPicture lays it out, cell n - 1
// on the left, bits moving left: a box a cell with its bit, a circle « + » for
// each gate, the feedback line above them. The cells go eight a row, the bit
// leaving a lower row's left end carried round to the right end of the row
// above. What the clock changed stands out: the cells
// whose bit it changed are filled, the gates it fired and the feedback line
// are drawn thick in maroon, the bits in and out are bold.
forms::TDrawing RegisterDrawing(const calc::ShiftRegister& reg, std::size_t clock);

#endif
