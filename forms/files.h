/* files.h -- writing a file whole or not at all */
#ifndef VORELK_FORMS_FILES_H
#define VORELK_FORMS_FILES_H

#include <string>
#include <string_view>

namespace forms {

// Writes `bytes` to `path` (Windows-1252, as the form layer holds paths) whole
// or not at all: into a new file beside it, flushed to the disk, then renamed
// over it. Empty when written; otherwise the reason in French, Windows-1252,
// ready to show (« Impossible d'écrire « a.html » : disque plein »). A failure
// at any stage removes the new file and leaves an earlier `path` as it was.
[[nodiscard]] std::string WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace forms

#endif
