/* text.cpp -- Windows-1252 and UTF-8 through glibc's iconv */
#include "forms/text.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace forms {

namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts all of `in`; at a sequence iconv refuses, `on_refused` either appends a
// replacement and returns how many input bytes it stands for, or returns 0 to fail.
template <class OnRefused>
std::optional<std::string> Convert(iconv_t cd, std::string_view in, OnRefused on_refused) {
  std::string out(in.size() * 3 + 4, '\0');  // UTF-8 needs at most 3 bytes a 1252 byte
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) return std::nullopt;
    std::string replacement;
    const std::size_t used = on_refused(static_cast<unsigned char>(*src), replacement);
    if (used == 0 || replacement.size() > dst_left) return std::nullopt;
    dst = std::copy(replacement.begin(), replacement.end(), dst);
    dst_left -= replacement.size();
    src += used;
    src_left -= used;
  }
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

std::optional<std::string> AnsiFromUtf8(std::string_view utf8) {
  const Converter cd = Open("WINDOWS-1252", "UTF-8");
  if (!cd) return std::nullopt;
  return Convert(cd.get(), utf8, [](unsigned char, std::string&) { return std::size_t{0}; });
}

std::string Utf8FromAnsi(std::string_view ansi) {
  const Converter cd = Open("UTF-8", "WINDOWS-1252");
  if (!cd) return std::string(ansi);
  // The bytes Windows-1252 leaves unassigned stand for the C1 controls of that code.
  auto c1 = [](unsigned char byte, std::string& out) {
    out = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
    return std::size_t{1};
  };
  return Convert(cd.get(), ansi, c1).value_or(std::string());
}

}  // namespace forms
