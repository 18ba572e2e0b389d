/* combo_box.cpp -- the drop-down list as a Win32 COMBOBOX */
#include "forms/win32/control_window.h"

namespace forms::win32 {

namespace {

// The list below the box, when dropped, in layout pixels.
constexpr int kListHeight = 160;

class ComboBox : public ControlWindow {
 public:
  ComboBox(native::Widget* parent, std::function<void()> on_change)
      : ControlWindow(parent, std::move(on_change)) {
    Create(0, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, false);
  }

  // A drop-down list shows its item, not a caption.
  void SetCaption(std::string_view) override {}

  void SetItems(const std::vector<std::string>& items) override {
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
      const std::wstring wide = WideFromAnsi(item);
      SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    picked_ = -1;
  }

  int ItemIndex() const override {
    const LRESULT index = SendMessageW(Handle(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
  }

  void SetItemIndex(int index) override {
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    picked_ = ItemIndex();
  }

 private:
  bool FromParent(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
    if (message != WM_COMMAND || HIWORD(wparam) != CBN_SELCHANGE) return false;
    // The list tells a key that found no other item (Down on the last) too.
    if (ItemIndex() != picked_) {
      picked_ = ItemIndex();
      Changed();
    }
    result = 0;
    return true;
  }

  int ExtraHeight() const override { return Scaled(kListHeight); }

  int picked_ = -1;  // the item the user or the program last picked
};

}  // namespace

std::unique_ptr<native::Widget> MakeComboBox(native::Widget* parent, std::function<void()> on_change) {
  return std::make_unique<ComboBox>(parent, std::move(on_change));
}

}  // namespace forms::win32
