/* control_window.h -- what the Win32 controls that live in files of their own are built on */
#ifndef VORELK_FORMS_WIN32_CONTROL_WINDOW_H
#define VORELK_FORMS_WIN32_CONTROL_WINDOW_H

#include <functional>
#include <memory>
#include <string>

#include "forms/native.h"
#include "forms/win32/backend.h"

namespace forms::win32 {

// A system control (BUTTON, COMBOBOX, LISTBOX) inside a form or a panel. What
// the parent hears about it (WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR...) reaches
// it through a subclass of the parent, and its own messages, when it asks,
// through a subclass of its own: the parent's procedure is left as it is, and
// GWLP_USERDATA, which the parent reads on its own children, is never set.
class ControlWindow : public native::Widget {
 public:
  ControlWindow(native::Widget* parent, std::function<void()> on_change);
  ~ControlWindow() override;
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  HWND Handle() const { return hwnd_; }

  void SetOrigin(int left, int top) override;
  void SetBounds(const TRect& rect) override;
  void SetCaption(std::string_view text) override;
  void SetFont(const TFont& font) override;
  void SetColor(TColor) override {}
  void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
  // A hidden window is out of Tab's way and the mouse's, and the system's
  // accessible object says STATE_SYSTEM_INVISIBLE.
  void SetVisible(bool visible) override { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  bool HasFocus() const override {
    const HWND focus = GetFocus();
    return focus && (focus == hwnd_ || IsChild(hwnd_, focus));
  }
  void TakeFocus() override { SetFocus(hwnd_); }
  void FollowInTabOrder(native::Widget* previous) override;
  void SetOnChange(std::function<void()> handler) override { on_change_ = std::move(handler); }

 protected:
  // Makes the control's window; `own_messages` routes its messages to Own().
  void Create(DWORD ex_style, const wchar_t* window_class, DWORD style, bool own_messages);

  // A message the parent got about this control; true when handled, with its result.
  virtual bool FromParent(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    (void)message, (void)wparam, (void)lparam, (void)result;
    return false;
  }
  // A message to the control, before its class sees it; true when handled.
  virtual bool Own(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    (void)message, (void)wparam, (void)lparam, (void)result;
    return false;
  }
  // Pixels below the layout's rectangle that the window also takes (a
  // drop-down list's list).
  virtual int ExtraHeight() const { return 0; }

  // The user changed the control.
  void Changed() const {
    if (on_change_) on_change_();
  }

  COLORREF text_color_ = RGB(0, 0, 0);

 private:
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK OwnProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR id, DWORD_PTR self);

  HWND parent_ = nullptr;
  HWND hwnd_ = nullptr;
  std::function<void()> on_change_;
  int origin_left_ = 0, origin_top_ = 0;  // the parent's client area in the form, layout pixels
  TRect layout_{};
};

// The font a layout font is drawn in at the screen's density; `face` stands in
// for its name when given. Shared, and kept for the process.
HFONT ControlFont(const TFont& font, const wchar_t* face = nullptr);

// The window behind any backend widget, the toolkit's first controls or these.
HWND HandleOfAny(const native::Widget& widget);

}  // namespace forms::win32

#endif
