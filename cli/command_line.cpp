/* command_line.cpp -- vorelk's commands without a window: arguments read, the message read, the answer written */
#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc.h"
#include "calc/crc_engine.h"
#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "calc/generator_text.h"
#include "calc/generators.h"
#include "calc/identify.h"
#include "calc/typed.h"
#include "calc/variant_division.h"
#include "cli/console.h"
#include "forms/text.h"

#ifndef VORELK_VERSION
// WriteVersion joins this macro to the string literals around it, so a value the build supplies
// must be a quoted literal too.
#define VORELK_VERSION "unknown"
#endif

namespace cli {

namespace {

// --- Refusals ------------------------------------------------------------------------

// A command that cannot go on: one line for `err`, UTF-8, without "vorelk: ".
struct Refusal {
  // The exit status that RunCommandLine returns once it has written the line.
  int status;
  std::string line;
};

// Refusal does not derive from std::exception, so a throw from here passes the inner handlers of
// RunCommandLine, which would call it an internal error, and reaches the outer one, which prints
// the line.
[[noreturn]] void Refuse(std::string line) { throw Refusal{kUsage, std::move(line)}; }
// A refusal about the shape of the command itself, which the help answers.
[[noreturn]] void RefuseUsage(std::string line) {
  throw Refusal{kUsage, std::move(line) + ". Try 'vorelk --help'."};
}

// What the user gave, quoted in a message: arguments are UTF-8 already, and a
// message never carries a whole 10 MB argument.
std::string Quoted(std::string_view value) {
  // Counted in bytes, not characters. The cut below starts at 40 and value[40], the first byte
  // left out, exists because shorter values have already returned.
  constexpr std::size_t kMost = 40;
  if (value.size() <= kMost) return "'" + std::string(value) + "'";
  // Steps back while the first byte left out continues a character. With 39 ASCII bytes followed
  // by a two-byte character, value[40] is its second byte, so the cut moves to 39 and the
  // character is dropped whole. The size given in the message is still that of the full value.
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return "'" + std::string(value.substr(0, cut)) + "...' (" + std::to_string(value.size()) + " bytes)";
}

// calc's texts are Windows-1252; everything leaves here as UTF-8.
std::string Utf8(std::string_view ansi) { return forms::Utf8FromAnsi(ansi); }

// --- Text typed as UTF-8 into Windows-1252 ----------------------------------------------

// The code point of the UTF-8 sequence at `at` and its length, under the rules
// forms' table reads by (shortest form, no surrogate); none when it is broken.
std::optional<std::pair<char32_t, std::size_t>> DecodeOne(std::string_view utf8, std::size_t at) {
  // The caller keeps `at` below the size of the text; nothing here checks it.
  const auto lead = static_cast<unsigned char>(utf8[at]);
  std::size_t extra;
  char32_t c;
  if (lead < 0x80) return std::make_pair(char32_t{lead}, std::size_t{1});
  // The lead byte gives the number of bytes that follow and the top bits of the code point. 0x80
  // to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start an overlong one, and 0xF5
  // upward would pass U+10FFFF, so all of these count as broken.
  if (lead >= 0xC2 && lead <= 0xDF) extra = 1, c = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, c = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, c = lead & 0x07;
  else return std::nullopt;
  // The sequence needs extra + 1 bytes from `at` on; a text that stops inside a character is
  // broken, and the loop below would read past its end.
  if (utf8.size() - at <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(utf8[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits. For E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC, the euro
    // sign.
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms pass the lead test when they start with E0 or F0: E0 9F BF decodes to 0x7FF,
  // which fits in two bytes, and is refused here. Two-byte forms need no such test, as a lead of
  // at least C2 already gives 0x80 or more.
  if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return std::nullopt;
  return std::make_pair(c, extra + 1);
}

// An argument's text as the window's fields hold it: each character its
// Windows-1252 code, or a refusal naming the first character that has none.
std::string AnsiArgument(std::string_view option, std::string_view utf8) {
  // The usual way out. The walk below runs only after the whole conversion has failed, to find
  // which character to name.
  if (std::optional<std::string> ansi = forms::AnsiFromUtf8(utf8)) return std::move(*ansi);
  // Only to say where: forms' table decides, character by character.
  std::size_t at = 0;
  // Two counters run together: `at` is a byte offset from 0, `position` a character number from 1.
  // Broken UTF-8 is reported by byte, since characters cannot be counted through it; a character
  // without a code is reported by its number.
  for (std::size_t position = 1; at < utf8.size(); ++position) {
    const auto one = DecodeOne(utf8, at);
    if (!one) Refuse(std::string(option) + ": byte " + std::to_string(at + 1) + " is not UTF-8");
    const std::string_view character = utf8.substr(at, one->second);
    if (!forms::AnsiFromUtf8(character)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(one->first));
      Refuse(std::string(option) + ": character " + std::to_string(position) + " '" + std::string(character) +
             "' (" + code + ") has no Windows-1252 code");
    }
    at += one->second;
  }
  Refuse(std::string(option) + ": not a text");
}

// --- The command as given ----------------------------------------------------------------

enum class Command { kCrc, kDivision, kIdentify };
// For the first three kinds Input::value holds the message itself, for kFile the path, and for
// kStandardInput nothing. Only the last two go through StreamBytes.
enum class InputKind { kText, kBits, kHex, kFile, kStandardInput };

struct Input {
  InputKind kind;
  std::string option;  // as given, for messages: "--text", "-"
  std::string value;   // UTF-8 as given
};

// The optionals tell an option that was not given from one given an empty value, which Parse needs
// to refuse repeats. The command has no such state: Parse sets it before it reads any option, and
// it is not looked at after an early return.
struct Request {
  Command command;
  std::optional<std::string> generator;
  std::optional<std::string> variant;
  std::optional<std::string> crc;
  std::optional<Input> input;
};

// The options that take a value, and what they set.
struct ValueOption {
  std::string_view name;
  std::optional<InputKind> input;  // an input, or one of the settings below
  // A pointer to the member of Request to fill, so that one branch of Parse serves all the
  // settings. It is null exactly where `input` is set, and Parse tests `input` first.
  std::optional<std::string> Request::*setting;
};
// An option added here is read by Parse without further code, in both its --name=value and --name
// value forms; the help text is written separately.
const ValueOption kValueOptions[] = {
    {"--generator", std::nullopt, &Request::generator},
    {"--variant", std::nullopt, &Request::variant},
    {"--crc", std::nullopt, &Request::crc},
    {"--text", InputKind::kText, nullptr},
    {"--bits", InputKind::kBits, nullptr},
    {"--hex", InputKind::kHex, nullptr},
    {"--file", InputKind::kFile, nullptr},
};

enum class Early { kNone, kHelp, kVersion };

// Only the exact spelling counts, so --help=x comes back as kNone and Parse then refuses it as an
// option that takes no value.
Early EarlyOption(std::string_view arg) {
  if (arg == "--help" || arg == "-h") return Early::kHelp;
  if (arg == "--version") return Early::kVersion;
  return Early::kNone;
}

// The input already recorded is kept so that the message can name both. The same option given
// twice is refused in the same way.
void SetInput(Request& request, Input input) {
  if (request.input) RefuseUsage("one input only: " + request.input->option + " and " + input.option + " both given");
  request.input = std::move(input);
}

// Reads the arguments; Early when --help or --version stands where an option may.
Early Parse(const std::vector<std::string>& args, Request& request) {
  if (args.empty()) RefuseUsage("no command");
  const std::string& first = args[0];
  if (const Early early = EarlyOption(first); early != Early::kNone) return early;
  if (first == "crc") request.command = Command::kCrc;
  else if (first == "division") request.command = Command::kDivision;
  else if (first == "identify") request.command = Command::kIdentify;
  else if (!first.empty() && first[0] == '-') RefuseUsage("a command (crc, division, identify) comes before " + Quoted(first));
  else RefuseUsage("unknown command " + Quoted(first));

  // Arguments are taken strictly from left to right, so the first one that matters decides: an
  // unknown option before --help is refused, while --help before it returns at once, without the
  // checks after the loop.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (const Early early = EarlyOption(arg); early != Early::kNone) return early;
    if (arg == "-") {
      SetInput(request, {InputKind::kStandardInput, "-", ""});
      continue;
    }
    // The size is tested first, so an empty argument is refused without reading its first
    // character. A lone "-" has been handled above.
    if (arg.size() < 2 || arg[0] != '-') RefuseUsage("unexpected argument " + Quoted(arg));
    // --name=value or --name value
    const std::size_t equals = arg.find('=');
    // Without '=', `equals` is npos and the name is the whole argument. The split is at the first
    // '=', so --text=a=b has the value "a=b".
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : kValueOptions) {
      if (candidate.name == name) option = &candidate;
    }
    if (option == nullptr) {
      if (name == "--help" || name == "--version") RefuseUsage("option '" + std::string(name) + "' takes no value");
      RefuseUsage("unknown option " + Quoted(name));
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: in --text --help the message is the
      // text "--help". Moving `i` here keeps the loop from reading the value again as an option.
      value = args[++i];
    } else {
      RefuseUsage("option '" + std::string(name) + "' needs a value");
    }
    if (option->input) {
      SetInput(request, {*option->input, std::string(name), std::move(value)});
    } else {
      // Binds to the field of this request that the table row points at; a value already there
      // means the option was given before.
      std::optional<std::string>& setting = request.*(option->setting);
      if (setting) RefuseUsage("option '" + std::string(name) + "' given twice");
      setting = std::move(value);
    }
  }

  // These checks wait for the end of the arguments because the options may come in any order.
  if (request.crc && request.command != Command::kIdentify) RefuseUsage("--crc is for identify only");
  if (request.command == Command::kIdentify) {
    // It tries every catalogued variant of every generator.
    if (request.generator) RefuseUsage("identify tries every generator: --generator is not for it");
    if (request.variant) RefuseUsage("identify tries every variant: --variant is not for it");
    if (!request.crc) RefuseUsage("identify needs the CRC to identify: --crc HEX");
  }
  if (!request.input) RefuseUsage("no input: give --text, --bits, --hex, --file or -");
  return Early::kNone;
}

// --- Help and version ----------------------------------------------------------------------

void WriteHelp(std::ostream& out) {
  out << "Usage: vorelk                     open the window\n"
         "  or:  vorelk crc [--generator G] [--variant V] INPUT\n"
         "  or:  vorelk division [--generator G] [--variant V] INPUT\n"
         "  or:  vorelk identify --crc HEX INPUT\n"
         "Compute CRCs: the textbook remainder of the message times x^n divided by the\n"
         "generator, or a protocol's CRC (preset, reflections, final XOR).\n"
         "\n"
         "Commands:\n"
         "  crc        print the CRC: the textbook remainder in binary grouped by four,\n"
         "             as the window shows it; a named variant's CRC in hexadecimal\n"
         "  division   print the long division as the division window copies it,\n"
         "             a variant's with its reflections, preset and final XOR\n"
         "  identify   print which catalogued variants, in which byte order, give HEX\n"
         "\n"
         "The message, exactly one of:\n"
         "  --text TEXT    its characters, 8 bits each (their Windows-1252 codes)\n"
         "  --bits BITS    binary digits, blanks between them allowed\n"
         "  --hex HEX      bytes in hexadecimal, blanks between bytes allowed\n"
         "  --file PATH    the bytes of a file\n"
         "  -              the bytes of standard input\n"
         "\n"
         "Options:\n"
         "  --generator G  a generator by name (CCITT V41, the default; CRC 16, CRC 12,\n"
         "                 ARPA, Ethernet, CAN), as bits (10011) or as a polynomial\n"
         "                 (x4 + x + 1), of degree 1 to 32\n"
         "  --variant V    a catalogued variant by name (below), or pure (or manuel)\n"
         "                 for the textbook division, the default; its generator is\n"
         "                 the variant's\n"
         "  --crc HEX      the CRC to identify (any case, 0x or not, bytes swapped or not)\n"
         "  -h, --help     display this help and exit\n"
         "  --version      output version information and exit\n"
         "An option's value may also follow it after '=' (--text=abc).\n"
         "\n"
         "Variants (--variant), each with its generator:\n";
  // The catalogue's names are its sources' UTF-8, written as they are.
  for (const calc::CrcModel& model : calc::kCrcModels) {
    // Generators line up in a column 18 bytes after the name starts; a name of 18 bytes or more
    // still gets one blank, and the subtraction is not made for it, as it would wrap below zero.
    const std::size_t pad = model.name.size() < 18 ? 18 - model.name.size() : 1;
    out << "  " << model.name << std::string(pad, ' ') << model.generator;
    if (calc::IsPure(model.parameters)) out << ", the textbook division";
    if (!model.alias.empty()) out << "; also " << model.alias;
    out << "\n";
  }
  out << "\n"
         "Exit status: 0 when the answer is printed (identify's too, whether or not a\n"
         "variant matches), 1 when a file or a stream cannot be read or written, 2 when\n"
         "the arguments are wrong.\n";
}

void WriteVersion(std::ostream& out) {
  out << "vorelk " VORELK_VERSION "\n"
         "Copyright (C) 2026 the vorelk developers.\n"
         "License FSFAP: the FSF All Permissive License. Copying and distribution are\n"
         "permitted in any medium without royalty provided the copyright notice and\n"
         "this notice are preserved. It is offered as-is, without any warranty.\n";
}

// --- Generator and variant -------------------------------------------------------------------

// A name with case, blanks, '-' and '_' left out: "crc-16" is "CRC 16".
std::string Squashed(std::string_view name) {
  std::string squashed;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
    // Only ASCII letters are folded, whatever the locale; other bytes pass unchanged. This is why
    // ChoiceOf can use it on UTF-8 and GeneratorOf on Windows-1252.
    squashed += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return squashed;
}

// The division the command asks for: textbook (pure) or a catalogued row.
struct Choice {
  calc::Divisor divisor;
  const calc::CrcModel* model = nullptr;  // none: the textbook division
};

// Names of generators are tried first, then the text is parsed as bits or a polynomial. The lookup
// among the variants comes last and only chooses a more helpful refusal; it never supplies a
// divisor.
calc::Divisor GeneratorOf(const std::string& typed) {
  const std::string ansi = AnsiArgument("--generator", typed);
  for (const calc::GeneratorEntry& entry : calc::kGenerators) {
    if (Squashed(ansi) == Squashed(entry.name)) return calc::DivisorOf(entry);
  }
  calc::ParsedGenerator parsed = calc::ParseGenerator(ansi);
  if (parsed.divisor) return *parsed.divisor;
  if (calc::FindModel(ansi) != nullptr) Refuse("--generator: " + Quoted(typed) + " is a variant: give it with --variant");
  Refuse("--generator: " + Utf8(parsed.message));
}

Choice ChoiceOf(const Request& request) {
  // No --variant means the textbook division, as "pure" and "manuel" do. In this case alone the
  // model stays null, and RunCrc and RunDivision go by that.
  const bool pure = !request.variant || Squashed(*request.variant) == "pure" || Squashed(*request.variant) == "manuel";
  if (pure) {
    return {request.generator ? GeneratorOf(*request.generator) : calc::DivisorOf(calc::kDefaultGenerator), nullptr};
  }
  const std::string ansi = AnsiArgument("--variant", *request.variant);
  const calc::CrcModel* model = calc::FindModel(ansi);
  if (model == nullptr) Refuse("unknown variant " + Quoted(*request.variant) + " (vorelk --help lists them)");
  const calc::Divisor divisor = calc::DivisorOf(model->parameters);
  // A generator given beside a variant is accepted when it is the variant's own. The divisors are
  // compared, not the texts, so it may be written as a name, as bits or as a polynomial.
  if (request.generator && !(GeneratorOf(*request.generator) == divisor)) {
    Refuse("variant " + std::string(model->name) + " divides by " + std::string(model->generator) +
           ", not by the generator " + Quoted(*request.generator));
  }
  return {divisor, model};
}

// --- The message ---------------------------------------------------------------------------------

// Bytes as pairs of hexadecimal digits; blanks may stand between bytes, not
// inside one.
std::string BytesOfHex(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ' || hex[i] == '\t') {
      ++i;
      continue;
    }
    const int high = calc::HexDigitValue(hex[i]);
    if (high < 0) Refuse("--hex: character " + std::to_string(i + 1) + " is not a hexadecimal digit");
    // The size is compared before hex[i + 1] is read. "6E 90" and "6E90" give the same two bytes,
    // while "6 E" is refused at its first digit rather than joined across the blank.
    if (i + 1 == hex.size() || hex[i + 1] == ' ' || hex[i + 1] == '\t') {
      Refuse("--hex: the digit at " + std::to_string(i + 1) + " has no second digit to make a byte");
    }
    const int low = calc::HexDigitValue(hex[i + 1]);
    if (low < 0) Refuse("--hex: character " + std::to_string(i + 2) + " is not a hexadecimal digit");
    // For 6E, 6 * 16 + 14 = 110 = 0x6E.
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// No length limit is applied by this function: ReadMessage checks its own afterwards, and RunCrc
// sets none.
calc::BitVector BitsOf(const std::string& typed) {
  // Bits are ASCII: anything else is refused by ParseBits, by its position.
  calc::ParsedBits parsed = calc::ParseBits(AnsiArgument("--bits", typed), SIZE_MAX);
  if (!parsed) Refuse("--bits: " + Utf8(parsed.message));
  return std::move(parsed.bits);
}

// Zero means the failed call left no reason in errno; strerror would then describe a success.
std::string ReasonOf(int error) { return error != 0 ? std::strerror(error) : "read error"; }

// Feeds the bytes of a file or of `in` to `take` through one fixed buffer.
// At most `limit` bytes are taken: past them, `take` is told with a null chunk
// and reading stops.
template <class Take>
void StreamBytes(const Input& input, std::istream& in, std::size_t limit, Take take) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::size_t total = 0;
  auto accept = [&](std::size_t got) {
    // Written as a subtraction so that nothing overflows; total never passes limit. A chunk that
    // would cross the limit is not handed over in part: with a limit of 100000, the first 65536
    // bytes are taken, 34464 remain, and a second full chunk brings the null call instead.
    if (got > limit - total) {
      take(nullptr, 0);
      return false;
    }
    total += got;
    // An empty read is not passed on, so the null chunk remains the only special call `take` has
    // to know.
    if (got != 0) take(buffer.get(), got);
    return true;
  };

  if (input.kind == InputKind::kFile) {
    // Cleared so that an older error is not given as the reason when opening or reading fails
    // without setting errno.
    errno = 0;
    // The file is closed on every way out, including a Refusal thrown by `take`.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenForReading(input.value), &std::fclose);
    if (!file) throw Refusal{kFailure, input.value + ": " + ReasonOf(errno)};
    for (;;) {
      const std::size_t got = std::fread(buffer.get(), 1, kChunk, file.get());
      if (!accept(got)) return;
      // A short count means either the end or an error, and only ferror tells which. The bytes
      // read before an error have already gone to `take`, but the throw keeps the command from
      // answering with them.
      if (got < kChunk) {
        if (std::ferror(file.get())) throw Refusal{kFailure, input.value + ": " + ReasonOf(errno)};
        return;
      }
    }
  }
  // Standard input. Its buffer's failure is rethrown here, with its reason.
  for (;;) {
    try {
      // By default a stream swallows an exception from its buffer and only sets badbit; with this
      // mask it is rethrown with its reason. Reaching the end sets eofbit and failbit, which are
      // not in the mask, so it ends the loop quietly.
      in.exceptions(std::ios::badbit);
      in.read(buffer.get(), static_cast<std::streamsize>(kChunk));
    } catch (const std::system_error& e) {
      throw Refusal{kFailure, "standard input: " + e.code().message()};
    } catch (const std::exception& e) {
      throw Refusal{kFailure, std::string("standard input: ") + e.what()};
    }
    // The last read is usually short and leaves the stream failed, so its bytes are handed over
    // before the state of the stream is tested.
    if (!accept(static_cast<std::size_t>(in.gcount())) || !in) return;
  }
}

// The message whole, for the commands that hold it: its bits, and what the
// division's summary lists of it (the text's characters, or the bits as typed).
struct Message {
  calc::BitVector bits;
  std::string input;
};

Message ReadMessage(const Input& input, std::istream& in, std::size_t limit, std::string_view command) {
  auto too_long = [&] {
    Refuse(std::string(command) + ": " + (input.kind == InputKind::kFile ? input.value : input.option) +
           ": the message is longer than " + std::to_string(limit >> 20) + " MiB, the most " +
           std::string(command) + " holds");
  };
  Message message;
  switch (input.kind) {
    case InputKind::kBits:
      message.bits = BitsOf(input.value);
      // Bits are rounded up to bytes, to be held to the same limit as the other inputs: 9 bits
      // count as (9 + 7) / 8 = 2 bytes.
      if ((message.bits.size() + 7) / 8 > limit) too_long();
      message.input = message.bits.ToBitString();  // as typed, less its blanks
      return message;
    case InputKind::kText: message.input = AnsiArgument("--text", input.value); break;
    case InputKind::kHex: message.input = BytesOfHex(input.value); break;
    case InputKind::kFile:
    case InputKind::kStandardInput:
      // too_long throws, so the null chunk never reaches append, and a message over the limit
      // stops being read as soon as that is known.
      StreamBytes(input, in, limit, [&](const char* data, std::size_t size) {
        if (data == nullptr) too_long();
        message.input.append(data, size);
      });
      break;
  }
  // This is the check for text and hex; streamed inputs were held to the limit while being read.
  if (message.input.size() > limit) too_long();
  message.bits = calc::BitVector::FromText(message.input);
  return message;
}

// --- The commands ------------------------------------------------------------------------------

std::string CantReflect(const calc::CrcModel& model, std::size_t bits) {
  return std::string(model.name) + " reflects each byte: " + std::to_string(bits) +
         " bits do not make whole bytes";
}

void RunCrc(const Request& request, std::istream& in, std::ostream& out) {
  const Choice choice = ChoiceOf(request);
  const calc::CrcParameters parameters =
      choice.model != nullptr ? choice.model->parameters : calc::PureParameters(choice.divisor);
  std::uint32_t crc = 0;
  const Input& input = *request.input;
  // Typed bits need not make whole bytes, so they do not go through the byte-wise engine used
  // below.
  if (input.kind == InputKind::kBits) {
    const calc::BitVector bits = BitsOf(input.value);
    const std::optional<std::uint32_t> of_bits = calc::CrcOfBits(parameters, bits);
    if (!of_bits) Refuse(CantReflect(*choice.model, bits.size()));
    crc = *of_bits;
  } else {
    const calc::CrcEngine engine(parameters);
    std::uint32_t state = engine.Start();
    if (input.kind == InputKind::kText || input.kind == InputKind::kHex) {
      const std::string bytes =
          input.kind == InputKind::kText ? AnsiArgument("--text", input.value) : BytesOfHex(input.value);
      state = engine.Update(state, bytes.data(), bytes.size());
    } else {
      // Each chunk continues from the state the previous one left, and Finish is called once,
      // after the last. Only that state is kept, so the message is never held whole and the
      // command sets no size limit of its own.
      StreamBytes(input, in, SIZE_MAX,
                  [&](const char* data, std::size_t size) { state = engine.Update(state, data, size); });
    }
    crc = engine.Finish(state);
  }

  // Any catalogued variant prints in hexadecimal, even one whose parameters are pure; binary
  // groups are for the division without a model. A 12-bit CRC takes three digits.
  if (choice.model != nullptr) {
    out << calc::HexOfWidth(crc, parameters.width) << "\n";
    return;
  }
  // The result field's text, without the blank that follows its last group.
  std::string grouped = calc::RenderRemainder(crc, parameters.width);
  if (!grouped.empty() && grouped.back() == ' ') grouped.pop_back();
  out << grouped << "\n";
}

void RunDivision(const Request& request, std::istream& in, std::ostream& out) {
  const Choice choice = ChoiceOf(request);
  const Message message = ReadMessage(*request.input, in, kMaxDivisionBytes, "division");
  // As the division window opens and copies it: every step, grouped past 32
  // bits; a protocol's variant as its division, init, reflections and XOR shown.
  calc::TextOptions options;
  // Must hold the same message as the bits being divided, since the summary lists it; ReadMessage
  // fills both together.
  options.input = message.input;
  // A catalogued variant with pure parameters takes this path as well, so it is laid out as the
  // textbook division although it has a model.
  if (choice.model == nullptr || calc::IsPure(choice.model->parameters)) {
    const calc::Division division = calc::Division::OfMessage(message.bits, choice.divisor);
    options.layout.grouped = calc::DefaultGrouped(division);
    out << Utf8(calc::DivisionText(division, options));
    return;
  }
  const calc::CrcParameters& parameters = choice.model->parameters;
  // Asked before dividing because VariantDivision throws std::invalid_argument for the same
  // message, which RunCommandLine would report as an internal error with kFailure instead of a
  // refusal with kUsage.
  if (const std::optional<std::string> refusal = calc::VariantRefusal(parameters, message.bits.size())) {
    Refuse("division: " + Utf8(*refusal));
  }
  const calc::Division division = calc::VariantDivision(parameters, message.bits);
  options.layout.grouped = calc::DefaultGrouped(division);
  // false asks for the sender's layout; the receiver's division is the one laid out with true.
  options.layout.variant = calc::VariantOptions{parameters, false};
  out << Utf8(calc::DivisionText(division, options));
}

void RunIdentify(const Request& request, std::istream& in, std::ostream& out) {
  // The CRC is parsed before the message is read, so a mistyped one is refused without consuming
  // standard input.
  const calc::TypedCrc typed = calc::ParseTypedCrc(AnsiArgument("--crc", *request.crc));
  if (!typed.value) Refuse("--crc: " + Utf8(typed.message));
  const Message message = ReadMessage(*request.input, in, kMaxIdentifyBytes, "identify");
  const calc::Identification identification = calc::Identify(message.bits, *typed.value);
  for (const std::string& line : calc::IdentificationLines(identification, *typed.value)) out << Utf8(line) << "\n";
}

}  // namespace

// Every outcome becomes an exit status. The inner try turns exceptions of the standard library
// into a Refusal, and the outer one prints any Refusal, whether made there or thrown by a command,
// to `err` and returns its status.
int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  try {
    try {
      Request request{};
      switch (Parse(args, request)) {
        case Early::kHelp: WriteHelp(out); break;
        case Early::kVersion: WriteVersion(out); break;
        case Early::kNone:
          switch (request.command) {
            case Command::kCrc: RunCrc(request, in, out); break;
            case Command::kDivision: RunDivision(request, in, out); break;
            case Command::kIdentify: RunIdentify(request, in, out); break;
          }
      }
    } catch (const std::bad_alloc&) {
      throw Refusal{kFailure, "out of memory"};
    } catch (const std::exception& e) {
      throw Refusal{kFailure, std::string("internal error: ") + e.what()};
    }
    // Output may still sit in the stream's buffer, where a full disk or a closed pipe has not
    // shown yet. Flushing before the test makes such a failure count; otherwise a lost answer
    // could end with kSuccess.
    out.flush();
    if (!out) throw Refusal{kFailure, "standard output: write error"};
    return kSuccess;
  } catch (const Refusal& refusal) {
    // `err` may be set to throw too, and an exception from it would otherwise leave the function
    // in place of the status.
    try {
      err << "vorelk: " << refusal.line << "\n" << std::flush;
    } catch (...) {
      // Nowhere left to say it; the status does.
    }
    return refusal.status;
  } catch (...) {
    // Catches what the other handlers do not, such as running out of memory while a Refusal's own
    // line is being built.
    return kFailure;
  }
}

}  // namespace cli
