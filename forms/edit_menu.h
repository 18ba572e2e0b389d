/* edit_menu.h -- the usual entries of a field's context menu, for both backends */
#ifndef VORELK_FORMS_EDIT_MENU_H
#define VORELK_FORMS_EDIT_MENU_H

#include <string_view>

namespace forms {

enum class TEditAction { Undo, Cut, Copy, Paste, Delete, SelectAll };

// Captions are Windows-1252; '&' marks the key that picks the entry.
struct TEditMenuEntry {
  TEditAction action;
  std::string_view caption;
  bool separator_after;
};

// In the order the system's own field menu has them; a program's entries come
// after these, below a separator.
inline constexpr TEditMenuEntry kEditMenu[] = {
    {TEditAction::Undo, "&Annuler", true},
    {TEditAction::Cut, "Co&uper", false},
    {TEditAction::Copy, "&Copier", false},
    {TEditAction::Paste, "C&oller", false},
    {TEditAction::Delete, "&Supprimer", true},
    {TEditAction::SelectAll, "S\xE9lectionner &tout", false},
};

// What the field is like as its menu opens.
struct TEditState {
  bool read_only;
  bool has_selection;
  bool can_undo;
  bool has_text;
};

// Whether `action` can be chosen in a field in `state`; the others are shown
// greyed. A paste is offered whatever the clipboard holds: the field's paste
// rule decides when it arrives.
bool EditActionEnabled(TEditAction action, const TEditState& state);

}  // namespace forms

#endif
