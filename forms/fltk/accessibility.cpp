/* accessibility.cpp -- whether accessibility is on, and loading the module that provides it */
#include "forms/fltk/accessibility.h"

#include <FL/Fl.H>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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

const accessibility::Host kHost{FieldText,          PasteClipboardInto, ListenToFields,
                                ListenToAnnouncements, ListenToVisibility, LabelOf,
                                LineViewStateOf,    LineViewLine,       PictureDescriptionOf,
                                ListenToPictures};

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

// --- Talking to a bus ------------------------------------------------------------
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

// A connected, non-blocking socket to the first of `sockets` that takes the
// connection, or -1; `chosen` says which.
int Connect(const std::vector<status_bus::SocketAddress>& sockets, status_bus::SocketAddress& chosen) {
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
    // A listener whose queue is full answers EAGAIN: passed over, never waited on.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      chosen = socket_address;
      return fd;
    }
    close(fd);
  }
  return -1;
}

// A connection to a bus, one more of FLTK's descriptors: what arrives goes to
// Received, and nothing waits on the bus.
class BusLink {
 public:
  BusLink() = default;
  BusLink(const BusLink&) = delete;
  BusLink& operator=(const BusLink&) = delete;
  virtual ~BusLink() { Close(); }

  // Connects to the first of `sockets` that takes it and sends `first`; false
  // when none does. A send that fails is told through Gone.
  bool Open(const std::vector<status_bus::SocketAddress>& sockets, const std::string& first) {
    Close();
    fd_ = Connect(sockets, socket_);
    if (fd_ < 0) return false;
    Fl::add_fd(fd_, FL_READ, OnReadable, this);
    Send(first);
    return true;
  }

  void Close() {
    if (fd_ < 0) return;
    Fl::remove_fd(fd_);
    close(fd_);
    fd_ = -1;
  }

  bool open() const { return fd_ >= 0; }
  const status_bus::SocketAddress& socket_address() const { return socket_; }

 protected:
  // What is sent is a few hundred bytes on a fresh connection: a send that
  // cannot go whole ends it rather than wait, as the bus going away does.
  bool Send(const std::string& bytes) {
    if (bytes.empty()) return true;
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(bytes.size())) return true;
    Close();
    Gone();
    return false;
  }

  virtual void Received(std::string_view bytes) = 0;
  // The connection ended from the bus's side; it is closed already.
  virtual void Gone() = 0;

 private:
  // FLTK's loop is no place for an exception: a failure ends this connection only.
  static void OnReadable(int, void* self) {
    auto* link = static_cast<BusLink*>(self);
    try {
      link->Read();
    } catch (...) {
      link->Close();
    }
  }

  void Read() {
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      Close();
      Gone();
      return;
    }
    Received(std::string_view(buffer, static_cast<std::size_t>(n)));
  }

  int fd_ = -1;
  status_bus::SocketAddress socket_;
};

// --- The accessibility bus, asked before the module waits on it ---------------------
//
// The module's bridge connects to the accessibility bus, and to learn where it
// is would ask the session bus, with calls that block FLTK's loop until they
// are answered. It honours AT_SPI_BUS_ADDRESS before asking anything: the
// address is learnt here, the bus at it is seen to answer Hello within
// kProbeDeadline, and only then is the module loaded, told that address.

constexpr double kProbeDeadline = 3.0;  // seconds

void Reopen(void*);

// Authenticates on the accessibility bus and says Hello; loads the module once answered.
class BusProbe : public BusLink {
 public:
  void Start(const std::string& address) {
    Stop();
    hello_ = status_bus::HelloConversation();
    address_ = address;
    if (!Open(status_bus::ParseAddress(address), hello_.Start(getuid()))) {
      Fail("cannot be reached");
    } else if (open()) {
      Fl::add_timeout(kProbeDeadline, OnDeadline, this);
    }
  }

 private:
  void Stop() {
    Fl::remove_timeout(OnDeadline, this);
    Close();
  }

  void Fail(const char* why) {
    Stop();
    std::fprintf(stderr, "vorelk: the accessibility bus %s %s\n", address_.c_str(), why);
    Fl::add_timeout(0.0, Reopen);  // the desktop is asked again, later
  }

  static void OnDeadline(void* self) {
    try {
      static_cast<BusProbe*>(self)->Fail("does not answer");
    } catch (...) {
    }
  }

  void Received(std::string_view bytes) override {
    std::string reply;
    switch (hello_.Receive(bytes, reply)) {
      case status_bus::HelloConversation::State::kWaiting:
        Send(reply);
        return;
      case status_bus::HelloConversation::State::kAnswered: {
        const std::string tried = status_bus::FormatAddress(socket_address());
        Stop();
        // Exactly the socket that answered: the bridge connects there, and asks no one.
        setenv("AT_SPI_BUS_ADDRESS", tried.c_str(), 1);
        Fl::add_timeout(0.0, LoadModuleNow);
        return;
      }
      case status_bus::HelloConversation::State::kEnded:
        Fail("refused the program");
        return;
    }
  }

  void Gone() override { Fail("closed the connection"); }

  status_bus::HelloConversation hello_;
  std::string address_;
};

BusProbe probe;

// The accessibility bus's address as the environment gives it, if it does.
std::optional<std::string> AddressFromEnvironment() {
  const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
  if (!address || !*address) return std::nullopt;
  return std::string(address);
}

// --- Asking the session bus ---------------------------------------------------

// A connection to the session bus that asks once and then listens: for the
// status properties changing, and for the accessibility bus's launcher
// appearing; once on, for where the accessibility bus is. Nothing waits: its
// socket is one more of FLTK's descriptors.
class StatusWatch : public BusLink {
 public:
  using Ask = status_bus::StatusConversation::Ask;

  // Connects and starts the conversation; false when there is no session bus.
  bool Start(Ask ask) {
    started_ = true;
    ask_ = ask;
    conversation_ = status_bus::StatusConversation(ask);
    return Open(SessionBusSockets(), conversation_.Start(getuid()));
  }

  // A fresh conversation after a pause that grows each time: a bus that
  // keeps sending what cannot be followed costs a connection a minute at most.
  void StartLater() {
    if (!started_) return;  // the accessibility bus's address came from the environment
    Fl::add_timeout(pause_, OnPauseOver, this);
    pause_ = std::min(pause_ * 2, 64.0);
  }

 private:
  static void OnPauseOver(void* self) {
    auto* watch = static_cast<StatusWatch*>(self);
    try {
      watch->Start(watch->ask_);
    } catch (...) {
      watch->Close();
    }
  }

  void Received(std::string_view bytes) override {
    using State = status_bus::StatusConversation::State;
    std::string reply;
    const State state = conversation_.Receive(bytes, reply);
    switch (state) {
      case State::kWaiting:
      case State::kEnabled:
        Send(reply);
        return;
      case State::kReady:
        Close();
        probe.Start(AddressFromEnvironment().value_or(conversation_.address()));
        return;
      case State::kEnded:
        Close();
        // Forced on: the session bus said nothing useful, so the module
        // looks for the accessibility bus itself, as it always could.
        if (ask_ == Ask::kAddressOnly) Fl::add_timeout(0.0, LoadModuleNow);
        return;
      case State::kLost:
        Close();
        StartLater();
        return;
    }
  }

  void Gone() override {
    if (ask_ == Ask::kAddressOnly) Fl::add_timeout(0.0, LoadModuleNow);
  }

  Ask ask_ = Ask::kStatus;
  bool started_ = false;
  status_bus::StatusConversation conversation_;
  double pause_ = 1.0;  // seconds
};

StatusWatch watch;

void Reopen(void*) {
  if (!watch.open()) watch.StartLater();
}

}  // namespace

void StartAccessibility() {
  static bool started = false;
  if (started) return;
  started = true;
  const char* forced = std::getenv("VORELK_ACCESSIBILITY");
  if (!forced || !*forced) {
    watch.Start(StatusWatch::Ask::kStatus);
    return;
  }
  if (std::strcmp(forced, "0") == 0) return;
  if (const std::optional<std::string> address = AddressFromEnvironment()) {
    probe.Start(*address);
  } else if (!watch.Start(StatusWatch::Ask::kAddressOnly)) {
    LoadModule();  // no session bus: the module looks for the accessibility bus itself
  }
}

}  // namespace forms::fltk
