/* console_win32.cpp -- the command line's edges on Windows: UTF-16 arguments, inherited or attached console streams */
#include "cli/console.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <string_view>

#include "cli/command_line.h"

namespace cli {

namespace {

// UTF-16 to UTF-8; a lone surrogate keeps its own three bytes, which no reader
// takes for a character (so a bad argument is refused, never changed).
std::string Utf8OfWide(std::wstring_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Strict: broken UTF-8 gives nothing rather than a stand-in character.
bool WideOfUtf8(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  if (utf8.size() > 0x7FFFFFFF) return false;
  const int size = static_cast<int>(utf8.size());
  const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (count <= 0) return false;
  wide.resize(static_cast<std::size_t>(count));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), count) == count;
}

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes the UTF-8 it is given to a handle: as UTF-16 characters to a console,
// which shows them whatever its code page, as bytes to a file or a pipe.
class HandleOutput : public std::streambuf {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle), console_(Usable(handle) && IsConsole(handle)) {
    setp(buffer_, buffer_ + kSize - 1);  // one left for overflow's character
  }
  ~HandleOutput() override { Flush(); }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return Flush() ? traits_type::not_eof(c) : traits_type::eof();
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  static constexpr std::size_t kSize = 1 << 14;

  bool Flush() {
    std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + kSize - 1);
    if (!Usable(handle_)) return bytes.empty();
    return console_ ? WriteToConsole(bytes) : WriteBytes(bytes);
  }

  bool WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD wrote = 0;
      if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) || wrote == 0) return false;
      bytes.remove_prefix(wrote);
    }
    return true;
  }

  // A character cut between two flushes waits for its last bytes.
  bool WriteToConsole(std::string_view bytes) {
    pending_.append(bytes.data(), bytes.size());
    std::size_t whole = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > back) whole = pending_.size() - back;
      break;
    }
    std::wstring wide;
    if (!WideOfUtf8(std::string_view(pending_).substr(0, whole), wide)) return false;
    pending_.erase(0, whole);
    for (std::size_t at = 0; at < wide.size();) {
      DWORD wrote = 0;
      const DWORD count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 1 << 14));
      if (!WriteConsoleW(handle_, wide.data() + at, count, &wrote, nullptr) || wrote == 0) return false;
      at += wrote;
    }
    return true;
  }

  HANDLE handle_;
  bool console_;
  std::string pending_;
  char buffer_[kSize];
};

// Reads bytes from a handle; the end of a pipe is the end of the input. A
// failed read throws, which the command reports.
class HandleInput : public std::streambuf {
 public:
  explicit HandleInput(HANDLE handle) : handle_(handle) {}

 protected:
  int_type underflow() override {
    if (!Usable(handle_)) throw std::runtime_error("not redirected (it is read from a file or a pipe only)");
    DWORD got = 0;
    if (!ReadFile(handle_, buffer_, kSize, &got, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) return traits_type::eof();
      throw std::system_error(EIO, std::generic_category());
    }
    if (got == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  static constexpr DWORD kSize = 1 << 16;
  HANDLE handle_;
  char buffer_[kSize];
};

// A redirected stream as inherited; otherwise the console of the program that
// started this one, when there is one (a window program gets none of its own).
HANDLE OutputHandle(DWORD which, bool& attached) {
  HANDLE handle = GetStdHandle(which);
  if (Usable(handle) && GetFileType(handle) != FILE_TYPE_UNKNOWN) return handle;
  if (!attached) attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (!attached) return nullptr;
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8OfWide(argv[i]));
  return args;
}

int RunOnConsole(const std::vector<std::string>& args) {
  bool attached = false;
  HandleOutput out_buffer(OutputHandle(STD_OUTPUT_HANDLE, attached));
  HandleOutput err_buffer(OutputHandle(STD_ERROR_HANDLE, attached));
  // Only a redirected input is read: the attached console's belongs to the
  // shell, which goes on reading it (it does not wait for a window program).
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HandleInput in_buffer(Usable(input) && !IsConsole(input) ? input : nullptr);
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);
  std::istream in(&in_buffer);
  const int status = RunCommandLine(args, in, out, err);
  out.flush();
  err.flush();
  return status;
}

std::FILE* OpenForReading(const std::string& utf8_path) {
  std::wstring wide;
  if (!WideOfUtf8(utf8_path, wide)) {
    errno = ENOENT;
    return nullptr;
  }
  return _wfopen(wide.c_str(), L"rb");
}

}  // namespace cli
