/* combo_box.cpp -- the drop-down list on FLTK */
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>

#include "forms/fltk/widget_base.h"

namespace forms::native {

namespace {

// A menu item's label is drawn with FLTK's symbols ('@') and its shortcut
// marks ('&'): an item's text is plain, so both are doubled.
std::string ItemLabel(const std::string& ansi) { return LabelText(ansi, true); }

// Up and Down step through the items without opening the list, as on the
// other platforms; Space opens it, as FLTK's own does.
class Choice : public Fl_Choice {
 public:
  Choice() : Fl_Choice(0, 0, 1, 1) { clear_flag(SHORTCUT_LABEL); }

  int handle(int event) override {
    int handled = 0;
    fltk::RunHandler([&] { handled = Handle(event); });
    return handled;
  }

 private:
  int Handle(int event) {
    // FLTK's own takes no focus while it has no item; the list is a tab stop
    // whatever it holds.
    if (event == FL_FOCUS || event == FL_UNFOCUS) {
      redraw();
      return 1;
    }
    if (event != FL_KEYBOARD || Fl::focus() != this) return Fl_Choice::handle(event);
    const int key = Fl::event_key();
    const int state = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    if ((key == FL_Up || key == FL_Down) && state == 0) {
      const int count = size() - 1;  // the array ends with an empty item
      if (count <= 0) return 1;
      int index = value();
      index = key == FL_Down ? (index < 0 ? 0 : std::min(index + 1, count - 1))
                             : (index < 0 ? 0 : std::max(index - 1, 0));
      if (index != value()) {
        value(index);
        redraw();
        do_callback();
      }
      return 1;
    }
    return Fl_Choice::handle(event);
  }
};

class ComboBox : public FltkWidget {
 public:
  ComboBox(FltkWidget* parent, std::function<void()> on_change)
      : FltkWidget(parent), choice_{Make<Choice>()}, on_change_(std::move(on_change)) {
    choice_.w->box(FL_DOWN_BOX);
    choice_.w->color(FL_WHITE);
    choice_.w->callback(Trampoline, this);
    choice_.w->when(FL_WHEN_CHANGED);
    SetItems({});
    AddTo(parent, *choice_.w);
  }
  ~ComboBox() override { choice_.w->menu(nullptr); }

  Fl_Widget& widget() override { return *choice_.w; }

  // The control's caption is not shown: a drop-down list shows its item.
  void SetCaption(std::string_view) override {}

  void SetFont(const TFont& font) override {
    FltkWidget::SetFont(font);
    choice_.w->textfont(fltk::kSansFont);
    choice_.w->textsize(fltk::Scaled(font.PixelHeight()));
    choice_.w->textcolor(FlColor(font.color));
  }

  void SetItems(const std::vector<std::string>& items) override {
    // FLTK keeps pointers to the array and to each label: both live here, and
    // the array is handed over only once it is complete.
    choice_.w->menu(nullptr);
    labels_.clear();
    for (const std::string& item : items) labels_.push_back(ItemLabel(item));
    items_.assign(labels_.size() + 1, Fl_Menu_Item{});
    for (std::size_t i = 0; i < labels_.size(); ++i) items_[i].label(labels_[i].c_str());
    choice_.w->menu(items_.data());
    choice_.w->value(static_cast<const Fl_Menu_Item*>(nullptr));
    choice_.w->redraw();
  }

  void SetOnChange(std::function<void()> handler) override { on_change_ = std::move(handler); }

  int ItemIndex() const override { return choice_.w->value(); }

  void SetItemIndex(int index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= labels_.size()) {
      choice_.w->value(static_cast<const Fl_Menu_Item*>(nullptr));
    } else {
      choice_.w->value(index);
    }
    choice_.w->redraw();
  }

 private:
  static void Trampoline(Fl_Widget*, void* self) {
    auto* box = static_cast<ComboBox*>(self);
    if (box->on_change_) fltk::RunHandler(box->on_change_);
  }

  Child<Choice> choice_;
  std::function<void()> on_change_;
  std::vector<std::string> labels_;
  std::vector<Fl_Menu_Item> items_;
};

}  // namespace

std::unique_ptr<Widget> MakeComboBox(FltkWidget* parent, std::function<void()> on_change) {
  return std::make_unique<ComboBox>(parent, std::move(on_change));
}

}  // namespace forms::native
