/* dialogs.h -- the system's file dialogs, with a way round them for checks */
#ifndef VORELK_FORMS_DIALOGS_H
#define VORELK_FORMS_DIALOGS_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

class TForm;

// A modal « enregistrer sous » dialog over `owner`: its title, the file name it
// proposes, and the one kind of file it lists (« Page HTML », "html", without
// the dot). The path picked, Windows-1252, with `.extension` added when the
// name typed has no extension of its own; none when the user cancels. A path
// that already exists is written over only once the user has said so in the
// dialog. A name that has no Windows-1252 form is refused with a message and
// the dialog shown again.
//
// Checks and black-box tests answer without a dialog: through the hook below,
// or, for the program run from outside, the environment variable
// VORELK_SAVE_FILE_NAME (its value as a path, UTF-8 on Linux; empty: cancelled).
std::optional<std::string> AskSaveFileName(TForm& owner, std::string_view title, std::string_view default_name,
                                           std::string_view filter_description, std::string_view extension);

// While set, AskSaveFileName shows nothing and returns what `answer` gives for
// the proposed name; an empty function restores the dialog.
using SaveFileNameAnswer = std::function<std::optional<std::string>(std::string_view default_name)>;
void SetSaveFileNameForTests(SaveFileNameAnswer answer);

}  // namespace forms

#endif
