/* atk_objects.h -- the accessible objects that stand for FLTK widgets (inside the accessibility module) */
#ifndef VORELK_FORMS_FLTK_ATK_OBJECTS_H
#define VORELK_FORMS_FLTK_ATK_OBJECTS_H

#include <atk/atk.h>

#include <string>
#include <vector>

#include "forms/fltk/accessibility.h"

class Fl_Widget;

namespace forms::fltk::accessibility {

enum class Kind { Root, Window, Panel, Label, RadioButton, Button, Field, Hidden };

// What an accessible object last told about its widget, so that only the
// differences are sent.
struct Seen {
  std::string name;
  bool checked = false;
  bool focused = false;
  bool active = false;
  std::string text;
  int caret = 0;
};

// One accessible object per widget (and one root for the program). `widget`
// is watched by FLTK: it turns null when the widget is deleted, and the object
// then answers as defunct.
struct Accessible {
  AtkObject parent;
  Fl_Widget* widget;
  Kind kind;
  Seen* seen;
};

// How a widget is shown to assistive technology; Hidden ones are left out of
// the tree (a window's resize anchor, an unlabelled box).
Kind KindOf(Fl_Widget* widget);

// The object for `widget`, made on first use and kept while the widget lives;
// the caller does not own it.
Accessible* ObjectFor(Fl_Widget* widget);
// The program's root object, whose children are the shown top-level windows.
Accessible* Root();
// The top-level windows the root shows, in the order they appeared.
std::vector<Accessible*>& RootWindows();
// Every object made so far for a widget (live or defunct).
std::vector<Accessible*> AllObjects();
// Drops the objects whose widget is gone.
void ForgetDeadObjects();

// The field rule from the program.
void SetHost(const Host& host);
// Registers the object types; done before the bridge starts.
void RegisterTypes();

// The text and caret (in characters) a field holds now.
std::string FieldUtf8(Fl_Widget* field);
int FieldCaret(Fl_Widget* field);
// Whether the widget is the window that has the keyboard now.
bool IsActiveWindow(Fl_Widget* window);

}  // namespace forms::fltk::accessibility

#endif
