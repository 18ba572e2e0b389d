/* dialogs.cpp -- the save dialog on FLTK: the desktop's own where FLTK finds one, else FLTK's */
#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "forms/fltk/widget_base.h"
#include "forms/native.h"
#include "forms/text.h"

namespace forms::native {
namespace {

bool Exists(const std::string& utf8_path) {
  struct stat info {};
  return ::stat(utf8_path.c_str(), &info) == 0;
}

// The name's last part has no dot of its own (a leading one hides a file).
bool HasExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

std::optional<std::string> AskSaveFileName(Widget& form, const SaveFileRequest& request) {
  (void)form;  // FLTK's choosers stand over the window that has the focus.
  const std::string extension = Utf8FromAnsi(request.extension);
  const std::string filter = Utf8FromAnsi(request.filter_description) + "\t*." + extension;
  const std::string title = Utf8FromAnsi(request.title);
  const std::string proposed = Utf8FromAnsi(request.default_name);
  for (;;) {
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    chooser.title(title.c_str());
    chooser.filter(filter.c_str());
    chooser.preset_file(proposed.c_str());
    chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::NEW_FOLDER);
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename()) return std::nullopt;
    std::string path = chooser.filename();
    // FLTK's own chooser gives a name typed alone as it is, relative to the
    // folder the program runs in: said whole, it names the same file later.
    if (path[0] != '/') {
      char folder[4096];
      if (::getcwd(folder, sizeof folder)) path = std::string(folder) + "/" + path;
    }
    if (!HasExtension(path)) {
      // The dialog asked about the name as typed; the name written is another.
      path += "." + extension;
      const std::string question = "« " + path + " » existe déjà. Le remplacer ?";
      if (Exists(path) && fl_choice("%s", "Annuler", "Remplacer", nullptr, question.c_str()) != 1) continue;
    }
    if (std::optional<std::string> ansi = AnsiFromUtf8(path)) return ansi;
    ShowMessageBox(*AnsiFromUtf8("Ce nom contient des caractères que le programme ne sait pas écrire : "
                                 "choisissez-en un autre."),
                   std::string(), MessageIcon::kError);
  }
}

}  // namespace forms::native
