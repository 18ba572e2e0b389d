/* backend.h -- what the FLTK backend's sources share, and what its checks may reach */
#ifndef VORELK_FORMS_FLTK_BACKEND_H
#define VORELK_FORMS_FLTK_BACKEND_H

#include <cstddef>
#include <functional>
#include <string>

#include "forms/fltk/a11y/module.h"

class Fl_Widget;
struct Fl_Menu_Item;

namespace forms {
class TControl;

namespace fltk {

// The FLTK widget that draws `control` (a window for a form, a group for a panel).
Fl_Widget& WidgetOf(const TControl& control);

// The face every control draws in: the classic sans-serif's widths are Arial's,
// which the desktop's Arial-metric face (Liberation Sans) matches, where a wider
// default face would run the option captions past their panel.
inline constexpr int kSansFont = 16;  // FL_FREE_FONT
inline constexpr const char* kSansFace = " Arial";
inline constexpr int kSansBoldFont = 17;  // its bold face, for a picture's emphasis
inline constexpr const char* kSansBoldFace = "BArial";

// The desktop's density (its Xft.dpi, read when the display opens), and
// layout lengths at it (forms/placement.h does the arithmetic).
double ScreenDpi();
double Scale();
void SetScreenDpi(double dpi);
int Scaled(int layout_pixels);

// Pastes the clipboard into `field` at its cursor, as Ctrl+V there does. False
// when `field` is not one of the toolkit's fields.
bool PasteClipboardInto(Fl_Widget& field);

// Every plain label (FL_NORMAL_LABEL) is drawn no further than its box shows,
// so that no line of it passes the server's request limit. Once, at start.
void BoundLabelDrawing();

// Copies the selection of `field` to the clipboard (selection.h's owner),
// under the clipboard's rule (clipboard.h): past it, nothing is copied and a
// message box says so. A cut deletes the selection once it is copied.
void CopyFromField(Fl_Widget& field, bool cut);

// The items of the context menu a field shows, while it is on screen (else
// null), so that a check can read what the user sees.
const Fl_Menu_Item* ShownContextMenu();

// Every field tells `listener` of each change of its text (null: none).
void ListenToFields(accessibility::TextListener listener);
// Every field and label tells `listener` when the program has it read out.
void ListenToAnnouncements(accessibility::AnnounceListener listener);
// Every control shown or hidden tells `listener` (null: none), once it is,
// through VisibilityChanged.
void ListenToVisibility(accessibility::VisibilityListener listener);
void VisibilityChanged(Fl_Widget& widget);
// The label a panel is named after, or null.
Fl_Widget* LabelOf(Fl_Widget& panel);
// A line view's lines and their place, for the accessibility module (module.h).
bool LineViewStateOf(Fl_Widget& widget, accessibility::LineViewState& state);
std::string LineViewLine(Fl_Widget& view, std::size_t index);
// A picture's description (Windows-1252), or null when `widget` is none.
const std::string* PictureDescriptionOf(Fl_Widget& widget);
// Every picture tells `listener` when its description changes (null: none).
void ListenToPictures(accessibility::AnnounceListener listener);

// Reads `drop` (selection.h) into `widget`, where the drag left its cursor,
// when it is one of the toolkit's fields; false when it takes no drops.
struct Drop;
bool DropInto(Fl_Widget& widget, const Drop& drop);

// Whether the key being handled is one of the shortcuts of `widget`'s form,
// which go before what a control would do with the key.
bool IsFormShortcut(Fl_Widget& widget);

// Runs an event handler; an exception it throws ends the message loop and is
// rethrown from Run(), never unwound through the toolkit's own frames.
void RunHandler(const std::function<void()>& handler);

}  // namespace fltk
}  // namespace forms

#endif
