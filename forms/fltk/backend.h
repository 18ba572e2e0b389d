/* backend.h -- what the FLTK backend's sources share, and what its checks may reach */
#ifndef VORELK_FORMS_FLTK_BACKEND_H
#define VORELK_FORMS_FLTK_BACKEND_H

#include <functional>

class Fl_Widget;

namespace forms {
class TControl;

namespace fltk {

// The FLTK widget that draws `control` (a window for a form, a group for a panel).
Fl_Widget& WidgetOf(const TControl& control);

// The outer frame the layout's window size includes, as the classic Windows
// frame drew it: a 4-pixel sizing border all round and a 19-pixel title bar.
inline constexpr int kFrameBorder = 4;
inline constexpr int kFrameCaption = 19;

// The face every control draws in: the classic sans-serif's widths are Arial's,
// which the desktop's Arial-metric face (Liberation Sans) matches, where a wider
// default face would run the option captions past their panel.
inline constexpr int kSansFont = 16;  // FL_FREE_FONT
inline constexpr const char* kSansFace = " Arial";

// Layout pixels are 96 dpi. They meet the screen's density (the desktop's
// Xft.dpi, read when the display opens) here and nowhere else.
double Scale();
void SetScreenDpi(double dpi);
// A layout coordinate or font size in screen pixels. Rounding each edge (rather
// than each width) keeps what lies inside, beside or apart in the layout so.
int Scaled(int layout_pixels);

// Runs an event handler; an exception it throws ends the message loop and is
// rethrown from Run(), never unwound through the toolkit's own frames.
void RunHandler(const std::function<void()>& handler);

}  // namespace fltk
}  // namespace forms

#endif
