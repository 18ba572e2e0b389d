/* application.cpp -- the display, the message loop, message boxes and the icon on FLTK */
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "forms/exception.h"
#include "forms/fltk/accessibility.h"
#include "forms/fltk/backend.h"
#include "forms/fltk/selection.h"
#include "forms/fltk/widget_base.h"
#include "forms/native.h"
#include "forms/placement.h"
#include "forms/text.h"

namespace forms {

namespace {

// An exception from an event handler, waiting to leave Run().
std::exception_ptr pending_exception;
// The X class of the program's windows (SetProgramName).
std::string program_name;
// The status Terminate() asked Run() to return.
std::optional<int> terminate_status;

}  // namespace

namespace fltk {

namespace {
double screen_dpi = kLayoutDpi;
}  // namespace

double Scale() { return screen_dpi / kLayoutDpi; }

void SetScreenDpi(double dpi) { screen_dpi = dpi; }

double ScreenDpi() { return screen_dpi; }

int Scaled(int layout_pixels) { return ScaleToScreen(layout_pixels, screen_dpi); }

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    pending_exception = std::current_exception();
    while (Fl_Window* window = Fl::first_window()) window->hide();
  }
}

}  // namespace fltk

namespace {

// The desktop's font density, as its Xft.dpi resource gives it; 96 when unset or
// out of any sensible range.
double ScreenDpi(Display* display) {
  double dpi = 96.0;
  const char* resources = XResourceManagerString(display);
  if (!resources) return dpi;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const double read = std::strtod(value.addr, nullptr);
    if (read >= 48.0 && read <= 960.0) dpi = read;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

// FLTK sets this up only when it opens the display itself. Without it Xlib
// ends the program at the first refused request, such as a copied text too
// large for one property when another program asks for it; that request
// fails, and the program goes on.
int ReportXError(Display* display, XErrorEvent* error) {
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "vorelk: X request %d failed: %s\n", error->request_code, text);
  return 0;
}

// Shows a top-level window through `show` with the program's name as both parts
// of its X class. FLTK writes the name and then the name capitalised, and a
// window manager reads the class once, as the window maps: the server is held
// from before FLTK makes the window until ours has replaced FLTK's, so no other
// client can read it between the two.
void ShowNamed(const std::function<void()>& show) {
  if (program_name.empty() || !fl_display) {
    show();
    return;
  }
  struct Hold {
    Hold() { XGrabServer(fl_display); }
    ~Hold() {
      XUngrabServer(fl_display);
      XFlush(fl_display);
    }
  } hold;
  // FLTK puts a window it makes at the head of its list.
  Fl_Window* const before = Fl::first_window();
  show();
  Fl_Window* const made = Fl::first_window();
  if (!made || made == before) return;
  std::string name = program_name;
  XClassHint hint{name.data(), name.data()};
  XSetClassHint(fl_display, fl_xid(made), &hint);
}

}  // namespace

namespace native {

void Prepare() {}

void SetProgramName(const std::string& name) {
  program_name = name;
  // Windows shown elsewhere carry the name at least as their instance.
  Fl_Window::default_xclass(name.c_str());
}

void Initialize() {
  if (fl_display) return;
  // FLTK would print its own complaint and exit from deep inside; open the
  // display here so the caller can say what went wrong and how to end. The
  // desktop's character type comes first, as FLTK sets it, so that its input
  // method composes every character the user's locale offers.
  std::setlocale(LC_CTYPE, "");
  XSetErrorHandler(ReportXError);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    throw EDisplayUnavailable(std::string("cannot open the display \"") + XDisplayName(nullptr) +
                              "\"; start it on a desktop or set DISPLAY");
  }
  fltk::SetScreenDpi(ScreenDpi(display));
  fl_open_display(display);
  fltk::TakeOverSelections();
  fltk::BoundLabelDrawing();
  Fl::set_font(fltk::kSansFont, fltk::kSansFace);
  Fl::set_font(fltk::kSansBoldFont, fltk::kSansBoldFace);
  Fl::background(clBtnFace.red, clBtnFace.green, clBtnFace.blue);  // under every control
}

namespace {

// Registered while a Terminate() waits to be seen: with an idle callback,
// Fl::wait() returns without blocking for another event.
void KeepAwake(void*) {}

}  // namespace

int Run(Widget& main_form) {
  fltk::StartAccessibility();
  ShowNamed([&main_form] { main_form.Show(); });
  // The program ends with its main window, whatever other windows are open.
  Fl_Widget& main_window = static_cast<FltkWidget&>(main_form).widget();
  while (!terminate_status && main_window.visible()) Fl::wait();
  Fl::remove_idle(KeepAwake);
  const int status = std::exchange(terminate_status, std::nullopt).value_or(0);
  if (pending_exception) std::rethrow_exception(std::exchange(pending_exception, nullptr));
  return status;
}

void Terminate(int status) {
  terminate_status = status;
  // Fl::wait() runs its timeouts first and then blocks: a request made from a
  // timeout would otherwise wait for the next event to be seen.
  if (!Fl::has_idle(KeepAwake)) Fl::add_idle(KeepAwake);
}

void SetIcon(const TIcon& icon) {
  // The image reads its pixels where they are, so both live as long as the program.
  static std::array<unsigned char, TIcon::kSize * TIcon::kSize * 3> pixels;
  static Fl_RGB_Image image(pixels.data(), TIcon::kSize, TIcon::kSize, 3);
  for (int y = 0; y < TIcon::kSize; ++y) {
    for (int x = 0; x < TIcon::kSize; ++x) {
      const TColor c = icon.Pixel(x, y);
      unsigned char* pixel = &pixels[static_cast<std::size_t>((y * TIcon::kSize + x) * 3)];
      pixel[0] = c.red;
      pixel[1] = c.green;
      pixel[2] = c.blue;
    }
  }
  Fl_Window::default_icon(&image);
}

void SetClipboardText(const std::string& text) { fltk::OwnClipboard(Utf8FromAnsi(text)); }

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  using fltk::Scaled;
  const int kMargin = Scaled(12), kIcon = Scaled(32), kButtonW = Scaled(75),
            kButtonH = Scaled(25), kTextSize = Scaled(13);
  const std::string utf8 = Utf8FromAnsi(text);

  // Size the box to its text, as a message box does.
  fl_font(fltk::kSansFont, kTextSize);
  int text_w = 0, text_h = 0;
  fl_measure(utf8.c_str(), text_w, text_h, 0);
  // A text longer than the screen is cut where the box ends (labels draw no
  // further): the box stays on the screen, inside what X sizes can hold.
  text_w = std::min(text_w, std::max(Fl::w() - 4 * kMargin, kButtonW));
  text_h = std::min(text_h, std::max(Fl::h() - 6 * kMargin - kButtonH, kButtonH));
  const int icon_w = icon == MessageIcon::kError ? kIcon + kMargin : 0;
  const int content_h = std::max(text_h, icon == MessageIcon::kError ? kIcon : 0);
  const int w = std::max(kMargin * 2 + icon_w + text_w, kButtonW + 2 * kMargin + Scaled(80));
  const int h = kMargin * 3 + content_h + kButtonH;

  Fl_Group* saved = Fl_Group::current();
  Fl_Group::current(nullptr);
  Fl_Window dialog(w, h);
  if (icon == MessageIcon::kError) {
    auto* mark = new Fl_Box(kMargin, kMargin, kIcon, kIcon, "X");
    mark->box(FL_OVAL_BOX);
    mark->color(FL_RED);
    mark->labelcolor(FL_WHITE);
    mark->labelfont(FL_HELVETICA_BOLD);
    mark->labelsize(Scaled(18));
  }
  auto* message = new Fl_Box(kMargin + icon_w, kMargin, text_w, content_h);
  message->copy_label(utf8.c_str());
  message->labelfont(fltk::kSansFont);
  message->labelsize(kTextSize);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  auto* ok = new Fl_Return_Button((w - kButtonW) / 2, h - kMargin - kButtonH, kButtonW, kButtonH, "OK");
  ok->labelsize(Scaled(14));
  ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
  dialog.end();
  Fl_Group::current(saved);

  // With no caption of its own the box is titled like the window it speaks for.
  std::string title = Utf8FromAnsi(caption);
  if (title.empty() && Fl::first_window() && Fl::first_window()->label()) {
    title = Fl::first_window()->label();
  }
  dialog.copy_label(title.c_str());
  dialog.set_modal();
  if (Fl_Window* owner = Fl::first_window()) {
    dialog.position(owner->x() + (owner->w() - w) / 2, owner->y() + (owner->h() - h) / 2);
  }
  ShowNamed([&dialog] { dialog.show(); });
  ok->take_focus();
  while (dialog.shown()) Fl::wait();
}

}  // namespace native
}  // namespace forms
