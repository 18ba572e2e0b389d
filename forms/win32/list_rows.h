/* list_rows.h -- the rows of a list that holds no data, as a screen reader in another process reads them */
#ifndef VORELK_FORMS_WIN32_LIST_ROWS_H
#define VORELK_FORMS_WIN32_LIST_ROWS_H

#include "forms/win32/backend.h"

namespace forms::win32 {

// The answer to WM_GETOBJECT (`wparam`, `lparam` as received) for `list`, an
// LBS_NODATA LISTBOX that answers LB_GETTEXTLEN and LB_GETTEXT itself: for
// OBJID_CLIENT, an accessible list whose children are its rows, named by
// their texts; 0 for any other object, or when the system's accessibility
// library is missing, so that the list's own answer is given.
LRESULT ListRowsObject(HWND list, WPARAM wparam, LPARAM lparam) noexcept;

}  // namespace forms::win32

#endif
