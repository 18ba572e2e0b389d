/* watched.h -- a widget pointer that FLTK nulls when its widget is deleted, registered and released by one object */
#ifndef VORELK_FORMS_FLTK_WATCHED_H
#define VORELK_FORMS_FLTK_WATCHED_H

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace forms::fltk {

// FLTK keeps the address of every watched pointer and writes null through it
// when any widget it holds is deleted. The address is registered for the
// whole life of this object and always released when it ends, whatever the
// pointer holds then: a release skipped because FLTK already nulled the
// pointer would leave FLTK writing into freed memory at the next widget's
// deletion. Assigning changes the value only; the address stays registered.
class WatchedWidget {
 public:
  WatchedWidget(Fl_Widget* widget = nullptr) : widget_(widget) { Fl::watch_widget_pointer(widget_); }
  WatchedWidget(const WatchedWidget& other) : WatchedWidget(other.widget_) {}
  WatchedWidget& operator=(const WatchedWidget& other) {
    widget_ = other.widget_;
    return *this;
  }
  WatchedWidget& operator=(Fl_Widget* widget) {
    widget_ = widget;
    return *this;
  }
  ~WatchedWidget() { Fl::release_widget_pointer(widget_); }

  // Null once the widget is deleted.
  Fl_Widget* get() const { return widget_; }
  operator Fl_Widget*() const { return widget_; }
  Fl_Widget* operator->() const { return widget_; }
  Fl_Widget& operator*() const { return *widget_; }

 private:
  Fl_Widget* widget_;
};

}  // namespace forms::fltk

#endif
