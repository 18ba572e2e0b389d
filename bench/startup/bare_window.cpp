// bare_window.cpp -- the reference for the startup benchmark: vorelk's window in plain FLTK
//
// Same outer size and place, same controls at the same window coordinates, same
// fonts, colours and captions, built straight from FLTK classes: no form toolkit,
// no text conversion, no CRC code and no icon. What vorelk costs above this is
// what its own layers cost.
//
//   bare_window               FLTK opens the display itself, as any FLTK program
//   bare_window --own-display the program opens it and hands it to FLTK, as vorelk
//                             does; FLTK then skips its setlocale(LC_CTYPE, ""),
//                             and the input method loads the "C" locale's tables
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/x.H>

#include <cstdio>
#include <cstring>

namespace {

constexpr Fl_Font kSans = FL_FREE_FONT;
const Fl_Color kBlack = fl_rgb_color(0x00, 0x00, 0x00);

// Captions are plain text: '&' marks no shortcut (the flag is protected).
struct PlainRoundButton : Fl_Round_Button {
  PlainRoundButton(int x, int y, int w, int h, const char* l) : Fl_Round_Button(x, y, w, h, l) {
    clear_flag(SHORTCUT_LABEL);
  }
};
struct PlainButton : Fl_Button {
  PlainButton(int x, int y, int w, int h, const char* l) : Fl_Button(x, y, w, h, l) {
    clear_flag(SHORTCUT_LABEL);
  }
};

// Panels and the fields inside them take the window's 11-pixel font.
Fl_Group* Panel(int x, int y, int w, int h) {
  auto* g = new Fl_Group(x, y, w, h);
  g->box(FL_THIN_UP_BOX);
  g->labelfont(kSans);
  g->labelsize(11);
  g->labelcolor(kBlack);
  return g;
}

void Label(int x, int y, int w, int h, const char* text, int size, Fl_Color color) {
  auto* b = new Fl_Box(x, y, w, h, text);
  b->box(FL_NO_BOX);
  b->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  b->labelfont(kSans);
  b->labelsize(size);
  b->labelcolor(color);
}

void Option(int y, int w, const char* text) {
  auto* b = new PlainRoundButton(24, y, w, 17, text);
  b->type(FL_RADIO_BUTTON);
  b->labelfont(kSans);
  b->labelsize(16);
  b->labelcolor(kBlack);
}

void Field(int x, int y, int w, const char* text) {
  auto* f = new Fl_Input(x, y, w, 21);
  f->box(FL_DOWN_BOX);
  f->color(FL_WHITE);
  f->textfont(kSans);
  f->textsize(11);
  f->textcolor(kBlack);
  f->value(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--own-display") == 0) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      std::fprintf(stderr, "bare_window: cannot open the display\n");
      return 1;
    }
    fl_open_display(display);
  }
  Fl::set_font(kSans, " Arial");
  Fl::background(0xD4, 0xD0, 0xC8);

  // Client area of a 531x480 outer window at (219, 158) with a 4-pixel border and
  // a 19-pixel title bar.
  Fl_Double_Window window(223, 181, 523, 453, "VORELK");
  window.color(fl_rgb_color(0xD4, 0xD0, 0xC8));
  window.labelfont(kSans);
  window.labelsize(11);
  auto* anchor = new Fl_Box(523, 453, 0, 0);
  window.resizable(anchor);
  window.size_range(1, 1);

  Panel(8, 136, 497, 225);
  Label(112, 137, 259, 24, "choix du polynome générateur", 19, fl_rgb_color(0x00, 0x80, 0x00));
  Option(208, 457, "CRC 16       g(x)= x16 + x15 + x2 + 1 : procedure BSC");
  Option(240, 457, "CRC 12       g(x)= x12 + x11 + x3 + x2 + x + 1 : procedure BSC");
  Option(272, 313, "ARPA          g(x)= x24 + x23 + .........");
  Option(304, 265, "Ethernet      g(x)= x32 + x26 + ..........");
  Option(176, 465, "CCITT V41 (default)  g(x)= x16 + x12 + x5 + 1 : procedure HDLC");
  Option(336, 369, "CAN             g(x)= x15+x14+x10+x8+x7+x4+x3+1");
  Fl_Group::current()->end();

  Panel(32, 56, 457, 73);
  Label(80, 64, 336, 24, "Entrez votre chaine binaire multiple de 4", 19,
        fl_rgb_color(0x00, 0x00, 0xFF));
  Field(40, 100, 401, "10010001");
  Fl_Group::current()->end();

  Panel(32, 376, 457, 65);
  Label(208, 385, 66, 24, "Résultat", 19, fl_rgb_color(0xFF, 0x00, 0x00));
  Field(56, 412, 321, "");
  auto* button = new PlainButton(398, 400, 75, 25, "calcul");
  button->labelfont(kSans);
  button->labelsize(19);
  button->labelcolor(kBlack);
  Fl_Group::current()->end();

  Panel(96, 8, 313, 33);
  Label(142, 9, 208, 29, "générateur de CRC", 24, kBlack);
  Fl_Group::current()->end();

  window.end();
  window.show();
  return Fl::run();
}
