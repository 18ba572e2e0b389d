/* module.h -- the accessibility module's interface: what the program hands it, and how it is found */
#ifndef VORELK_FORMS_FLTK_A11Y_MODULE_H
#define VORELK_FORMS_FLTK_A11Y_MODULE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class Fl_Widget;

namespace forms::fltk::accessibility {

// A change of a field's text, in bytes of its UTF-8 value: [start, start +
// removed) of the old text became [start, start + inserted) of the new one.
// `start` is negative when the field does not know where its text changed
// (FLTK's own editing keys): the whole text is then read again.
struct TextChange {
  int start;
  int removed;
  int inserted;
};
// Called as each change is made, once the field holds its new text.
using TextListener = void (*)(Fl_Widget& field, const TextChange& change);
// Called when the program has a field's text or a label's caption read out,
// wherever the focus is.
using AnnounceListener = void (*)(Fl_Widget& field);
// Called once a control is shown or hidden (its own visible() says which).
using VisibilityListener = void (*)(Fl_Widget& widget);

// A line view as it stands: its lines, and where they are drawn.
struct LineViewState {
  std::size_t count = 0;    // lines
  std::size_t current = 0;  // the current line (0 when there are none)
  std::size_t top = 0;      // the first line on screen
  std::size_t shown = 0;    // lines on screen, the last one maybe in part
  std::size_t left = 0;     // the first column on screen
  unsigned long generation = 0;  // changes whenever the lines are replaced
  // Where line `top`, column `left` is drawn, relative to the window; a row's
  // and a column's size in pixels.
  int text_x = 0, text_y = 0, text_w = 0, row_height = 1;
  double column_width = 1;
};

// What the program hands the module. Plain function pointers: the module sees
// the form toolkit only through these.
struct Host {
  // The text a field takes in when `utf8` is set into it from outside, in
  // UTF-8, or nullopt when the field's rule refuses it whole.
  std::optional<std::string> (*field_text)(std::string_view utf8);
  // Pastes the clipboard into a field at its cursor, as Ctrl+V there does:
  // under the same rule, and when the text arrives. False for a widget that is
  // not one of the toolkit's fields.
  bool (*paste_clipboard)(Fl_Widget& field);
  // From now on every field tells `listener` of each change of its text.
  void (*listen_to_fields)(TextListener listener);
  // From now on every field and label tells `listener` when what it shows is
  // to be read out.
  void (*listen_to_announcements)(AnnounceListener listener);
  // From now on every control tells `listener` when it is shown or hidden.
  void (*listen_to_visibility)(VisibilityListener listener);
  // The label that names a panel (one of its children), or null.
  Fl_Widget* (*label_of)(Fl_Widget& panel);
  // Whether `widget` is a line view; if so `state` is filled in.
  bool (*line_view_state)(Fl_Widget& widget, LineViewState& state);
  // Line `index` of a line view (Windows-1252), as its source gives it; empty
  // past the last line or for any other widget.
  std::string (*line_view_line)(Fl_Widget& view, std::size_t index);
  // A picture's description (Windows-1252), the text equivalent of what it
  // draws, held by the picture until it next changes; null for any other widget.
  const std::string* (*picture_description)(Fl_Widget& widget);
  // From now on every picture tells `listener` when its description changes.
  void (*listen_to_pictures)(AnnounceListener listener);
};

// The module's entry point, `extern "C"`, looked up by this name. Returns false
// when it could not start (no accessibility bus); the program goes on.
using StartFunction = bool (*)(const Host& host);
inline constexpr const char* kStartSymbol = "vorelk_accessibility_start";
inline constexpr const char* kModuleFile = "vorelk-accessibility.so";

}  // namespace forms::fltk::accessibility

#endif
