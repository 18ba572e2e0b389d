/* layout.h -- a form's layout as data */
#ifndef VORELK_FORMS_LAYOUT_H
#define VORELK_FORMS_LAYOUT_H

#include <optional>
#include <string_view>
#include <vector>

#include "forms/types.h"

namespace forms {

class TControl;
class TForm;

// Stores a control built from its row where the form's class keeps it (see
// TForm::Bind in controls.h).
using TBindControl = void (*)(TForm& form, TControl& control);

enum class TControlKind { Panel, Label, RadioButton, Edit, Button, CheckBox, ComboBox, LineView, Picture };

// One control. Captions are written in UTF-8 here (the sources' encoding) and
// become Windows-1252 when the form is built.
struct TControlLayout {
  std::string_view name;
  TControlKind kind;
  std::string_view parent;  // empty: the form itself
  TRect bounds;
  int tab_order;            // -1: takes no focus
  std::string_view caption;  // a label's, button's or check box's caption, an edit's text
  std::optional<TFont> font;  // none: the parent's font
  TBindControl bind = nullptr;  // none: reached by its name only
  TAnchors anchors = akLeft | akTop;  // the parent's edges it follows as the parent is resized
  bool visible = true;  // false: hidden once the form is built, until SetVisible(true)
};

// The window: its outer size and position, caption, colour and font, then its
// controls, each listed after its parent. A resizable form's designed size is
// also its least; its controls follow their anchors as it grows.
struct TFormLayout {
  std::string_view name;
  TRect bounds;
  std::string_view caption;
  TColor color;
  TFont font;
  std::vector<TControlLayout> controls;
  bool resizable = false;
};

}  // namespace forms

#endif
