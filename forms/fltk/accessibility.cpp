/* accessibility.cpp -- whether accessibility is on, and loading the module that provides it */
#include "forms/fltk/accessibility.h"

#include <FL/Fl.H>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "forms/fltk/backend.h"
#include "forms/fltk/status_bus.h"
#include "forms/text.h"

#ifndef VORELK_ACCESSIBILITY_MODULE_DIR
#define VORELK_ACCESSIBILITY_MODULE_DIR "."
#endif

namespace forms::fltk {

namespace {

std::optional<std::string> FieldText(std::string_view utf8) {
  std::optional<std::string> ansi = PastedTextFromUtf8(utf8);
  if (!ansi) return std::nullopt;
  return Utf8FromAnsi(*ansi);
}

const accessibility::Host kHost{FieldText, PasteClipboardInto, ListenToFields};

bool module_loaded = false;

// The module lies beside the program in the build tree, and in the library
// directory once installed.
void LoadModule() {
  if (module_loaded) return;
  module_loaded = true;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = '\0';
  std::string dir(exe);
  dir.erase(dir.rfind('/') + 1);
  for (const std::string& path :
       {dir + accessibility::kModuleFile,
        dir + VORELK_ACCESSIBILITY_MODULE_DIR + "/" + accessibility::kModuleFile}) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) continue;
    auto start = reinterpret_cast<accessibility::StartFunction>(
        dlsym(module, accessibility::kStartSymbol));
    if (!start || !start(kHost)) {
      std::fprintf(stderr, "vorelk: accessibility could not start\n");
    }
    return;  // never unloaded: its types and callbacks stay registered
  }
  std::fprintf(stderr, "vorelk: the accessibility module %s is missing\n",
               accessibility::kModuleFile);
}

void LoadModuleNow(void*) { LoadModule(); }

// --- Asking the session bus ---------------------------------------------------
//
// Over its socket, with the few messages of status_bus.h: no D-Bus library (and
// none of what it would pull in) is mapped by a program no one reads aloud.

// The session bus's sockets, in the order to try them.
std::vector<status_bus::SocketAddress> SessionBusSockets() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return status_bus::ParseAddress(address);
  }
  // Where a systemd session keeps its bus. Anything else would mean starting a
  // bus of our own, which is not ours to do.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string path = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return {{path, false}};
  }
  return {};
}

// A connected, non-blocking socket to the first of `sockets` that answers, or -1.
int Connect(const std::vector<status_bus::SocketAddress>& sockets) {
  for (const status_bus::SocketAddress& socket_address : sockets) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = socket_address.abstract ? 1 : 0;  // abstract: a NUL first
    if (socket_address.path.size() + offset >= sizeof address.sun_path) continue;
    std::memcpy(address.sun_path + offset, socket_address.path.data(), socket_address.path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               socket_address.path.size() +
                                               (socket_address.abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    close(fd);
  }
  return -1;
}

// A connection to the session bus that asks once and then listens: for the
// status properties changing, and for the accessibility bus's launcher
// appearing. Nothing waits: its socket is one more of FLTK's descriptors.
class StatusWatch {
 public:
  ~StatusWatch() { Close(); }

  // Connects and starts the conversation; false when there is no session bus.
  bool Open() {
    fd_ = Connect(SessionBusSockets());
    if (fd_ < 0) return false;
    if (!Send(conversation_.Start(getuid()))) return false;
    Fl::add_fd(fd_, FL_READ, OnReadable, this);
    return true;
  }

  void Close() {
    if (fd_ < 0) return;
    Fl::remove_fd(fd_);
    close(fd_);
    fd_ = -1;
  }

 private:
  // What is sent is a few hundred bytes on a socket nothing else writes to: a
  // send that cannot go whole ends the watch rather than wait.
  bool Send(const std::string& bytes) {
    if (bytes.empty()) return true;
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(bytes.size())) return true;
    Close();
    return false;
  }

  static void OnReadable(int, void* self) { static_cast<StatusWatch*>(self)->Read(); }

  void Read() {
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {  // the bus went away
      Close();
      return;
    }
    std::string reply;
    const auto state = conversation_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)), reply);
    if (state == status_bus::StatusConversation::State::kWaiting) {
      Send(reply);
      return;
    }
    Close();
    if (state == status_bus::StatusConversation::State::kEnabled) {
      // Not from inside FLTK's own walk of its descriptors: the module adds some.
      Fl::add_timeout(0.0, LoadModuleNow);
    }
  }

  status_bus::StatusConversation conversation_;
  int fd_ = -1;
};

}  // namespace

void StartAccessibility() {
  static bool started = false;
  if (started) return;
  started = true;
  if (const char* forced = std::getenv("VORELK_ACCESSIBILITY"); forced && *forced) {
    if (std::strcmp(forced, "0") != 0) LoadModule();
    return;
  }
  static StatusWatch watch;
  watch.Open();
}

}  // namespace forms::fltk
