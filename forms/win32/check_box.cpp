/* check_box.cpp -- the check box as a Win32 BUTTON */
#include "forms/win32/control_window.h"

namespace forms::win32 {

namespace {

class CheckBox : public ControlWindow {
 public:
  CheckBox(native::Widget* parent, std::function<void()> on_change)
      : ControlWindow(parent, std::move(on_change)) {
    Create(0, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, false);
  }

  bool Checked() const override { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) override {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  // The button toggles itself on a click or Space, and then says so.
  bool FromParent(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED) return false;
    Changed();
    result = 0;
    return true;
  }
};

}  // namespace

std::unique_ptr<native::Widget> MakeCheckBox(native::Widget* parent, std::function<void()> on_change) {
  return std::make_unique<CheckBox>(parent, std::move(on_change));
}

}  // namespace forms::win32
