/* widgets.cpp -- the form toolkit's controls as FLTK widgets */
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Image.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "forms/clipboard.h"
#include "forms/controls.h"
#include "forms/exception.h"
#include "forms/fltk/backend.h"
#include "forms/fltk/selection.h"
#include "forms/fltk/watched.h"
#include "forms/fltk/widget_base.h"
#include "forms/native.h"
#include "forms/placement.h"
#include "forms/text.h"

namespace forms {
namespace native {

namespace {

void ArrangeStops(Fl_Group& group, const std::vector<Widget*>& stops) {
  // FLTK's Tab follows the children's order, so the stops go last, in order.
  for (Widget* stop : stops) {
    Fl_Widget& w = static_cast<FltkWidget*>(stop)->widget();
    group.remove(w);
    group.add(w);
  }
}

// --- The form ---------------------------------------------------------------

class FormWindow : public Fl_Double_Window {
 public:
  FormWindow() : Fl_Double_Window(100, 100) {
    end();
    callback(OnClose);
    // Controls keep their place when the window is resized, as they are laid out
    // from the top left.
    anchor_ = new Fl_Box(w(), h(), 0, 0);
    add(anchor_);
    resizable(anchor_);
    size_range(1, 1);
  }

  void MoveAnchor() { anchor_->resize(w(), h(), 0, 0); }

  // Sizes the window is given from outside (the window manager, resize()) are
  // told to `handler`; the program's own placing is not.
  std::function<void()> on_resize;
  bool placing = false;

  void resize(int x, int y, int width, int height) override {
    const bool grown = width != w() || height != h();
    Fl_Double_Window::resize(x, y, width, height);
    if (grown && on_resize && !placing) fltk::RunHandler(on_resize);
  }

 private:
  static void OnClose(Fl_Widget* w, void*) {
    // A window closes from its frame or a close key, not on Escape.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    w->hide();
  }

  Fl_Box* anchor_;
};

class Form : public FltkWidget {
 public:
  Form() : FltkWidget(nullptr), window_(Make<FormWindow>()) {}

  Fl_Widget& widget() override { return *window_; }

  void SetBounds(const TRect& r) override {
    // The layout gives the outer size; FLTK sizes the client area.
    layout_ = r;
    const TScreenRect client = FormClientArea(r, fltk::ScreenDpi());
    window_->placing = true;
    window_->resize(client.left, client.top, client.Width(), client.Height());
    window_->placing = false;
    window_->MoveAnchor();
  }

  void SetResizable(TSize least, std::function<void(TSize outer)> on_resize) override {
    const TScreenRect client = FormClientArea({0, 0, least.width, least.height}, fltk::ScreenDpi());
    window_->size_range(std::max(1, client.Width()), std::max(1, client.Height()));
    window_->on_resize = [this, handler = std::move(on_resize)] {
      window_->MoveAnchor();
      if (handler) handler(FormOuterSize({window_->w(), window_->h()}, fltk::ScreenDpi()));
    };
  }

  void SetCaption(std::string_view text) override {
    window_->copy_label(Utf8FromAnsi(text).c_str());
  }

  void ArrangeTabOrder(const std::vector<Widget*>& stops) override {
    ArrangeStops(*window_, stops);
  }

  // A form comes and goes by Show and Close; with no control to focus, the
  // window itself has the keys, so that its shortcuts still reach it.
  void SetVisible(bool) override {}
  void TakeFocus() override { Fl::focus(window_.get()); }

  void Show() override { window_->show(); }
  void Close() override { window_->hide(); }

 private:
  std::unique_ptr<FormWindow> window_;
};

// --- Panels, labels, options, edits, buttons ---------------------------------

// Told when the program has a field's text or a label's caption read out.
fltk::accessibility::AnnounceListener announce_listener = nullptr;
// Told when a control is shown or hidden.
fltk::accessibility::VisibilityListener visibility_listener = nullptr;

// A panel's group knows the label that names it, while that label lives.
class PanelGroup : public Fl_Group {
 public:
  PanelGroup() : Fl_Group(0, 0, 1, 1) {}

  void Name(Fl_Widget* label) { label_ = label; }
  Fl_Widget* Label() const { return label_; }

 private:
  fltk::WatchedWidget label_;
};

class Panel : public FltkWidget {
 public:
  explicit Panel(FltkWidget* parent) : FltkWidget(parent), group_{Make<PanelGroup>()} {
    group_.w->end();
    group_.w->box(FL_THIN_UP_BOX);
    // Without a resizable child a group moves its children with it, unscaled.
    group_.w->resizable(nullptr);
    AddTo(parent, *group_.w);
  }

  Fl_Widget& widget() override { return *group_.w; }

  void ArrangeTabOrder(const std::vector<Widget*>& stops) override {
    ArrangeStops(*group_.w, stops);
  }

  void SetLabel(Widget& label) override { group_.w->Name(&static_cast<FltkWidget&>(label).widget()); }

 private:
  Child<PanelGroup> group_;
};

class Label : public FltkWidget {
 public:
  explicit Label(FltkWidget* parent) : FltkWidget(parent), box_{Make<Fl_Box>(0, 0, 1, 1)} {
    box_.w->box(FL_NO_BOX);
    box_.w->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    AddTo(parent, *box_.w);
  }
  Fl_Widget& widget() override { return *box_.w; }

  void Announce() override {
    if (announce_listener) announce_listener(*box_.w);
  }

 private:
  Child<Fl_Box> box_;
};

class RoundButton : public Fl_Round_Button {
 public:
  RoundButton() : Fl_Round_Button(0, 0, 1, 1) {
    type(FL_RADIO_BUTTON);
    clear_flag(SHORTCUT_LABEL);
  }
};

class RadioButton : public FltkWidget {
 public:
  explicit RadioButton(FltkWidget* parent)
      : FltkWidget(parent), button_{Make<RoundButton>()} {
    AddTo(parent, *button_.w);
  }
  Fl_Widget& widget() override { return *button_.w; }

  bool Checked() const override { return button_.w->value() != 0; }
  void SetChecked(bool checked) override {
    if (checked) {
      button_.w->setonly();
    } else {
      button_.w->value(0);
    }
  }

 private:
  Child<RoundButton> button_;
};

// A single-line field that takes in only what the program's character set can
// hold, and a paste only under the toolkit's rule (text.h): a keystroke or a
// paste that would bring in anything else inserts nothing and beeps, so no text
// is ever computed from a stand-in or from characters the field cannot show.
class Field : public Fl_Input {
 public:
  Field() : Fl_Input(0, 0, 1, 1) {
    // FLTK would silently cut a long paste; a field holds whatever it is given,
    // up to what FLTK's lengths can count.
    maximum_size(static_cast<int>(kMaxBytes));
    when(FL_WHEN_CHANGED);
    callback(OnEdited);
  }
  ~Field() override {
    if (waiting_for_selection_ == this) {
      fltk::CancelSelectionRequest();
      waiting_for_selection_ = nullptr;
    }
  }

  int handle(int event) override {
    int handled = 0;
    fltk::RunHandler([&] { handled = Handle(event); });
    return handled;
  }

  void Paste(fltk::Selection selection) {
    waiting_for_selection_ = this;
    fltk::RequestSelectionText(selection, [this](std::optional<std::string> utf8) {
      waiting_for_selection_ = nullptr;
      Insert(utf8 ? PastedTextFromUtf8(*utf8) : std::nullopt);
    });
  }

  // A drop goes where the drag left the cursor, once its text has arrived;
  // FLTK puts the cursor back meanwhile, as for a drag that left.
  void Drop(const fltk::Drop& drop) {
    const int at = position();
    waiting_for_selection_ = this;
    fltk::RequestDropText(drop, [this, at](std::optional<std::string> utf8) {
      waiting_for_selection_ = nullptr;
      const std::optional<std::string> kept = utf8 ? PastedTextFromUtf8(*utf8) : std::nullopt;
      if (kept) {
        take_focus();
        position(at);
      }
      return Insert(kept);
    });
  }

  // FLTK's copy writes its answer in one X request, which the server refuses
  // past its limit: the program's own owner of the clipboard serves it.
  void CopySelection(bool cut) {
    const int from = std::min(position(), mark()), to = std::max(position(), mark());
    if (from == to) return;
    // The field's UTF-8 is what another program reads: the rule counts it.
    const auto size = static_cast<std::size_t>(to - from);
    if (size > kClipboardMaxBytes) {
      native::ShowMessageBox(std::string(CopyTooLargeMessage()), {}, native::MessageIcon::kPlain);
      return;
    }
    fltk::OwnClipboard(std::string(value() + from, size));
    if (cut && !readonly()) Put(from, to, {});
  }

 private:
  int Handle(int event) {
    switch (event) {
      case FL_KEYBOARD:
        return Key();
      case FL_PUSH:
      case FL_RELEASE:
        if (Fl::event_button() != FL_MIDDLE_MOUSE) break;
        // The middle button pastes the primary selection where it is pressed.
        // Each press stands alone: quick ones must not select a word or a line.
        Fl::event_clicks(0);
        Fl::event_is_click(0);
        if (event == FL_PUSH) {
          if (Fl::focus() != this) take_focus();
          Fl_Input_::handle_mouse(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()),
                       w() - Fl::box_dw(box()), h() - Fl::box_dh(box()), 0);
        } else {
          Paste(fltk::Selection::kPrimary);
        }
        return 1;
      case FL_PASTE:
        // What FLTK still delivers itself, from the program's own selection
        // (a drag inside the window, Fl::paste), meets the same rule.
        if (!Fl::event_text() || Fl::event_length() < 0) {
          fl_beep();
          return 1;
        }
        Insert(PastedTextFromUtf8(std::string_view(
            Fl::event_text(), static_cast<std::size_t>(Fl::event_length()))));
        return 1;
      default:
        break;
    }
    return Fl_Input::handle(event);
  }

  int Key() {
    const int key = Fl::event_key();
    const int state = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    // A field has no default button to press: Return and Enter run only what
    // the field is given for them.
    if (key == FL_Enter || key == FL_KP_Enter) {
      if (on_return && !(state & (FL_CTRL | FL_ALT | FL_META))) {
        const std::function<void()> run = on_return;  // the handler may replace it
        run();
      }
      return 1;
    }
    // The form's shortcuts go first (Ctrl and the keypad's 0 is no Ctrl+Insert
    // copy when it zooms): the key goes on to them as one the field did not take.
    if (fltk::IsFormShortcut(*this)) return 0;
    // FLTK's input pastes on Ctrl+V whatever Shift says, and on Shift+Insert
    // (Fl_Input::handle_key). Every V with Ctrl held is decided here, so no
    // combination reaches FLTK's own paste: Ctrl alone (Shift or not) pastes,
    // with Alt or Meta as well it does nothing.
    const int held = state & (FL_CTRL | FL_ALT | FL_META);
    if (key == 'v' && (held & FL_CTRL)) {
      if (held == FL_CTRL) Paste(fltk::Selection::kClipboard);
      return 1;
    }
    if (key == FL_Insert && held == 0 && (state & FL_SHIFT)) {
      Paste(fltk::Selection::kClipboard);
      return 1;
    }
    // The keys FLTK's input copies and cuts on (Fl_Input::handle_key).
    const bool copies = ((key == 'c' || key == 'x') && held == FL_CTRL) || (key == FL_Insert && held == FL_CTRL);
    const bool cuts_by_delete = key == FL_Delete && state == FL_SHIFT;
    if (copies || cuts_by_delete) {
      CopySelection(key == 'x' || cuts_by_delete);
      return 1;
    }
    if (Fl::event_length() > 0 &&
        !AnsiFromUtf8(std::string_view(Fl::event_text(), Fl::event_length()))) {
      fl_beep();
      return 1;
    }
    // A key that edits over a selection replaces all of it, so the change is
    // told with that range: the selection deleted, then what was typed put in.
    const bool deletes = key == FL_BackSpace || key == FL_Delete;
    const bool types = Fl::event_length() > 0 && static_cast<unsigned char>(Fl::event_text()[0]) >= 0x20;
    if (position() != mark() && !(state & (FL_CTRL | FL_ALT | FL_META)) && (deletes || types) &&
        !Fl::compose_state) {
      editing_ = fltk::accessibility::TextChange{std::min(position(), mark()), std::abs(position() - mark()),
                                                 deletes ? 0 : Fl::event_length()};
    }
    const int handled = Fl_Input::handle(FL_KEYBOARD);
    editing_.reset();
    return handled;
  }

  // Puts a pasted text (Windows-1252, already under the rule) in place of the
  // selection, as it is: FLTK's own paste would drop trailing blanks.
  // A text that would take the field past kMaxBytes is refused as well.
  // True when it went in.
  bool Insert(const std::optional<std::string>& ansi) {
    if (!ansi || ansi->size() > kMaxBytes) {
      fl_beep();
      return false;
    }
    const std::string utf8 = Utf8FromAnsi(*ansi);
    const auto now = static_cast<std::size_t>(size());
    if (utf8.size() > kMaxBytes || now > kMaxBytes - utf8.size()) {
      fl_beep();
      return false;
    }
    Put(position(), mark(), utf8);
    return true;
  }

  // FLTK counts a field's bytes in an int and grows its buffer by doubling it.
  static constexpr std::size_t kMaxBytes = std::numeric_limits<int>::max() / 2 - 16;

  static Field* waiting_for_selection_;

  // --- Its text changes, told to the accessibility layer ---
  // Every edit FLTK makes goes through replace(), which calls back
  // (FL_WHEN_CHANGED); an edit the field makes itself also knows its range.
 public:
  static inline fltk::accessibility::TextListener listener = nullptr;
  std::function<void()> on_change;  // after each change the user makes
  std::function<void()> on_return;
  void Announce() {
    if (announce_listener) announce_listener(*this);
  }
  void SetText(std::string_view utf8) {
    const int before = size();
    if (value(utf8.data(), static_cast<int>(utf8.size()))) Tell({0, before, size()});
  }

 private:
  void Put(int from, int to, const std::string& utf8) {
    editing_ = fltk::accessibility::TextChange{std::min(from, to), std::max(from, to) - std::min(from, to),
                                               static_cast<int>(utf8.size())};
    replace(from, to, utf8.c_str(), static_cast<int>(utf8.size()));
    editing_.reset();
  }
  static void OnEdited(Fl_Widget* widget, void*) {
    auto* field = static_cast<Field*>(widget);
    field->Tell(field->editing_.value_or(fltk::accessibility::TextChange{-1, 0, 0}));
    // SetText's value() calls back nothing: only the user's edits get here.
    if (field->on_change) {
      const std::function<void()> run = field->on_change;
      fltk::RunHandler(run);
    }
  }
  void Tell(const fltk::accessibility::TextChange& change) {
    if (listener) listener(*this, change);
  }
  std::optional<fltk::accessibility::TextChange> editing_;
};

Field* Field::waiting_for_selection_ = nullptr;

class Edit : public FltkWidget {
 public:
  explicit Edit(FltkWidget* parent) : FltkWidget(parent), field_{Make<Field>()} {
    field_.w->box(FL_DOWN_BOX);
    field_.w->color(FL_WHITE);
    AddTo(parent, *field_.w);
  }
  Fl_Widget& widget() override { return *field_.w; }

  void SetCaption(std::string_view text) override {
    // ASCII is the same in UTF-8: a long message is not copied once more.
    if (std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
      field_.w->SetText(text);
    } else {
      field_.w->SetText(Utf8FromAnsi(text));
    }
  }

  void SetFont(const TFont& font) override {
    field_.w->textfont(fltk::kSansFont);
    field_.w->textsize(fltk::Scaled(font.PixelHeight()));
    field_.w->textcolor(FlColor(font.color));
    field_.w->redraw();
  }

  void Announce() override { field_.w->Announce(); }
  void SetOnChange(std::function<void()> handler) override { field_.w->on_change = std::move(handler); }
  void SetOnReturn(std::function<void()> handler) override { field_.w->on_return = std::move(handler); }

  std::string Text() const override {
    const Field& field = *field_.w;
    std::optional<std::string> text =
        AnsiFromUtf8(std::string_view(field.value(), static_cast<std::size_t>(field.size())));
    // The field refuses what has no single-byte code, so this holds; should it not,
    // a refusal is better than a result computed from something else.
    if (!text) throw Exception("the field holds a character with no single-byte code");
    return *text;
  }

 private:
  Child<Field> field_;
};

class PushButton : public Fl_Button {
 public:
  PushButton() : Fl_Button(0, 0, 1, 1) { clear_flag(SHORTCUT_LABEL); }

  // Return and keypad Enter press the focused button, as Space does.
  int handle(int event) override {
    if (event == FL_KEYBOARD && Fl::focus() == this &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
      simulate_key_action();
      do_callback();
      return 1;
    }
    return Fl_Button::handle(event);
  }
};

class Button : public FltkWidget {
 public:
  Button(FltkWidget* parent, std::function<void()> on_click)
      : FltkWidget(parent), button_{Make<PushButton>()}, on_click_(std::move(on_click)) {
    button_.w->callback(Trampoline, this);
    AddTo(parent, *button_.w);
  }
  Fl_Widget& widget() override { return *button_.w; }

 private:
  static void Trampoline(Fl_Widget*, void* self) {
    auto* button = static_cast<Button*>(self);
    if (button->on_click_) fltk::RunHandler(button->on_click_);
  }

  Child<PushButton> button_;
  std::function<void()> on_click_;
};

}  // namespace

std::unique_ptr<Widget> CreateWidget(Kind kind, Widget* parent, std::function<void()> on_click) {
  auto* fltk_parent = static_cast<FltkWidget*>(parent);
  switch (kind) {
    case Kind::Form: return std::make_unique<Form>();
    case Kind::Panel: return std::make_unique<Panel>(fltk_parent);
    case Kind::Label: return std::make_unique<Label>(fltk_parent);
    case Kind::RadioButton: return std::make_unique<RadioButton>(fltk_parent);
    case Kind::Edit: return std::make_unique<Edit>(fltk_parent);
    case Kind::Button: return std::make_unique<Button>(fltk_parent, std::move(on_click));
    case Kind::CheckBox: return MakeCheckBox(fltk_parent, std::move(on_click));
    case Kind::ComboBox: return MakeComboBox(fltk_parent, std::move(on_click));
    case Kind::LineView: return MakeLineView(fltk_parent, std::move(on_click));
    case Kind::Picture: return MakePicture(fltk_parent);
  }
  throw Exception("unknown widget kind");
}

}  // namespace native

namespace fltk {

namespace {

// --- Labels drawn no further than they show -----------------------------------

// A label's text goes to the server in one request a line, which it refuses
// past its limit (a message quoting 300,000 typed characters ended the
// program). Only what the label's box can show is drawn: each line cut where
// its width, and a margin, is passed, and no more lines than its height holds,
// and a few. The label keeps its whole text.

// What of `text` (UTF-8) is drawn in a box of W x H with the current font, or
// nullopt when all of it is.
std::optional<std::string> DrawnPart(const char* text, int W, int H, Fl_Align align) {
  // Short labels, most of them, are drawn as they are.
  constexpr std::size_t kAlwaysWhole = 256;
  if (std::strlen(text) <= kAlwaysWhole) return std::nullopt;
  const int line_height = std::max(fl_height(), 1);
  const int margin = std::max(64, 4 * line_height);
  const int rows = std::max(H, 0) / line_height + 2;
  // A wrapped label spreads a line over the rows it has.
  const double budget = (align & FL_ALIGN_WRAP) ? static_cast<double>(std::max(W, 0)) * rows + margin
                                                : static_cast<double>(std::max(W, 0)) + margin;
  std::string shown;
  bool cut = false;
  int lines = 0;
  const char* p = text;
  while (*p) {
    if (lines == rows) {
      cut = true;
      break;
    }
    const char* end = std::strchr(p, '\n');
    if (!end) end = p + std::strlen(p);
    double width = 0;
    const char* q = p;
    while (q < end && width <= budget) {
      int length = fl_utf8len1(*q);
      length = static_cast<int>(std::min<std::ptrdiff_t>(std::max(length, 1), end - q));
      width += fl_width(q, length);
      q += length;
    }
    if (q < end) {
      // A pair of '@' (a plain '@' in a label) is never split.
      std::size_t ats = 0;
      for (const char* a = q; a > p && a[-1] == '@'; --a) ++ats;
      if (ats % 2 == 1) --q;
      cut = true;
    }
    shown.append(p, q);
    ++lines;
    p = end;
    if (*p == '\n') {
      shown.push_back('\n');
      ++p;
    }
  }
  if (!cut) return std::nullopt;
  return shown;
}

void DrawLabel(const Fl_Label* label, int X, int Y, int W, int H, Fl_Align align) {
  fl_font(label->font, label->size);
  fl_color(static_cast<Fl_Color>(label->color));
  if (!label->value) {
    fl_draw(label->value, X, Y, W, H, align, label->image);
    return;
  }
  const std::optional<std::string> part = DrawnPart(label->value, W, H, align);
  fl_draw(part ? part->c_str() : label->value, X, Y, W, H, align, label->image);
}

// As FLTK measures a plain label; the measure goes to no server.
void MeasureLabel(const Fl_Label* label, int& W, int& H) {
  fl_font(label->font, label->size);
  fl_measure(label->value, W, H);
  if (label->image) {
    W = std::max(W, label->image->w());
    H += label->image->h();
  }
}

}  // namespace

void BoundLabelDrawing() { Fl::set_labeltype(FL_NORMAL_LABEL, DrawLabel, MeasureLabel); }

Fl_Widget& WidgetOf(const TControl& control) {
  return static_cast<native::FltkWidget&>(control.Native()).widget();
}

void ListenToFields(accessibility::TextListener listener) { native::Field::listener = listener; }

void ListenToAnnouncements(accessibility::AnnounceListener listener) {
  native::announce_listener = listener;
}

void ListenToVisibility(accessibility::VisibilityListener listener) { native::visibility_listener = listener; }

void VisibilityChanged(Fl_Widget& widget) {
  if (native::visibility_listener) native::visibility_listener(widget);
}

Fl_Widget* LabelOf(Fl_Widget& panel) {
  auto* group = dynamic_cast<native::PanelGroup*>(&panel);
  return group ? group->Label() : nullptr;
}

bool PasteClipboardInto(Fl_Widget& field) {
  auto* ours = dynamic_cast<native::Field*>(&field);
  if (!ours) return false;
  ours->Paste(Selection::kClipboard);
  return true;
}

void CopyFromField(Fl_Widget& field, bool cut) {
  if (auto* ours = dynamic_cast<native::Field*>(&field)) ours->CopySelection(cut);
}

bool DropInto(Fl_Widget& widget, const Drop& drop) {
  auto* ours = dynamic_cast<native::Field*>(&widget);
  if (!ours) return false;
  ours->Drop(drop);
  return true;
}

}  // namespace fltk
}  // namespace forms
