/* files.cpp -- writing a file whole or not at all */
#include "forms/files.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "forms/text.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace forms {
namespace {

std::string Ansi(std::string_view utf8) { return AnsiFromUtf8(utf8).value_or(std::string(utf8)); }

// A message quotes a path of any length only by its start.
constexpr std::size_t kQuotedPathChars = 200;

std::string Failure(std::string_view path, std::string_view reason_utf8) {
  std::string quoted(path.substr(0, kQuotedPathChars));
  if (path.size() > kQuotedPathChars) quoted += Ansi("…");
  return Ansi("Impossible d'écrire « ") + quoted + Ansi(" » : ") + Ansi(reason_utf8);
}

// The folder part of a path, separator included, or empty for a bare name.
std::string_view FolderOf(std::string_view path) {
#ifdef _WIN32
  const std::size_t cut = path.find_last_of("\\/:");
#else
  const std::size_t cut = path.rfind('/');
#endif
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

// A name for the new file that no other writer picks: the process, the time and
// a count. Creation refuses a name that exists, and the caller tries another.
std::string TemporaryName(std::string_view folder, unsigned long process) {
  static std::atomic<unsigned> count{0};
  const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return std::string(folder) + ".vorelk-" + std::to_string(process) + "-" + std::to_string(ticks % 1000000007u) +
         "-" + std::to_string(count++) + ".tmp";
}

constexpr int kNameTries = 100;

#ifdef _WIN32

const char* Reason(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "disque plein";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "dossier introuvable";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return "nom de fichier incorrect";
    case ERROR_FILENAME_EXCED_RANGE: return "chemin trop long";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "accès refusé (fichier ouvert ailleurs, ou dossier protégé)";
    case ERROR_WRITE_PROTECT: return "support en lecture seule";
    default: return nullptr;
  }
}

std::string FailureOf(std::string_view path, DWORD error) {
  if (const char* reason = Reason(error)) return Failure(path, reason);
  return Failure(path, "erreur système " + std::to_string(error));
}

std::wstring Wide(std::string_view ansi) {
  const std::u16string utf16 = Utf16FromAnsi(ansi);
  return std::wstring(utf16.begin(), utf16.end());
}

#else

const char* Reason(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "disque plein";
    case EFBIG: return "fichier trop grand pour ce support";
    case ENOENT:
    case ENOTDIR: return "dossier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    case EROFS: return "support en lecture seule";
    case EISDIR: return "c'est un dossier";
    case ENAMETOOLONG: return "nom trop long";
    case EIO: return "erreur d'entrée-sortie";
    default: return nullptr;
  }
}

std::string FailureOf(std::string_view path, int error) {
  if (const char* reason = Reason(error)) return Failure(path, reason);
  return Failure(path, "erreur système " + std::to_string(error));
}

// Every byte, through short writes and interruptions; false with errno set.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = bytes.size() < (std::size_t{1} << 30) ? bytes.size() : (std::size_t{1} << 30);
    const ssize_t written = ::write(fd, bytes.data(), chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

#endif

}  // namespace

#ifdef _WIN32

std::string WriteFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty() || path.back() == '\\' || path.back() == '/') return Failure(path, "nom de fichier incorrect");
  const std::wstring target = Wide(path);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int i = 0; i < kNameTries && file == INVALID_HANDLE_VALUE; ++i) {
    temporary = Wide(TemporaryName(FolderOf(path), GetCurrentProcessId()));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return FailureOf(path, GetLastError());
  }
  if (file == INVALID_HANDLE_VALUE) return FailureOf(path, ERROR_FILE_EXISTS);

  DWORD error = 0;
  while (!bytes.empty() && error == 0) {
    const DWORD chunk = static_cast<DWORD>(bytes.size() < (std::size_t{1} << 30) ? bytes.size() : (std::size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) error = GetLastError();
    else if (written == 0) error = ERROR_DISK_FULL;
    else bytes.remove_prefix(written);
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    return FailureOf(path, error);
  }
  return {};
}

#else

std::string WriteFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty() || path.back() == '/') return Failure(path, "nom de fichier incorrect");
  // The file system takes names as UTF-8.
  const std::string target = Utf8FromAnsi(path);
  const std::string folder = Utf8FromAnsi(FolderOf(path));
  std::string temporary;
  int fd = -1;
  for (int i = 0; i < kNameTries && fd < 0; ++i) {
    temporary = TemporaryName(folder, static_cast<unsigned long>(::getpid()));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return FailureOf(path, errno);
  }
  if (fd < 0) return FailureOf(path, EEXIST);

  int error = 0;
  if (!WriteAll(fd, bytes)) error = errno;
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  // A file system may report a full disk only as the file is closed.
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  // The target's folder must hold it: renaming over a folder fails, as it should.
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return FailureOf(path, error);
  }
  // The rename itself reaches the disk with its folder; a folder that cannot be
  // opened or synced leaves the file written all the same.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

#endif

}  // namespace forms
