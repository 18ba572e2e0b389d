/* edit_menu.cpp -- which of a field's usual menu entries can be chosen */
#include "forms/edit_menu.h"

namespace forms {

bool EditActionEnabled(TEditAction action, const TEditState& state) {
  switch (action) {
    case TEditAction::Undo: return state.can_undo && !state.read_only;
    case TEditAction::Cut:
    case TEditAction::Delete: return state.has_selection && !state.read_only;
    case TEditAction::Copy: return state.has_selection;
    case TEditAction::Paste: return !state.read_only;
    case TEditAction::SelectAll: return state.has_text;
  }
  return false;
}

}  // namespace forms
