/* accessibility.cpp -- whether accessibility is on, and loading the module that provides it */
#include "forms/fltk/accessibility.h"

#include <FL/Fl.H>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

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

const accessibility::Host kHost{FieldText};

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

// --- Asking the session bus, through libdbus loaded on demand -----------------
//
// libdbus is small and plain C: asking through it keeps GLib out of a program
// that no assistive technology reads.

struct DBus {
#define VORELK_DBUS(name) decltype(&::name) name = nullptr;
  VORELK_DBUS(dbus_error_init)
  VORELK_DBUS(dbus_error_free)
  VORELK_DBUS(dbus_connection_open_private)
  VORELK_DBUS(dbus_connection_close)
  VORELK_DBUS(dbus_connection_unref)
  VORELK_DBUS(dbus_connection_set_exit_on_disconnect)
  VORELK_DBUS(dbus_connection_get_unix_fd)
  VORELK_DBUS(dbus_connection_get_is_connected)
  VORELK_DBUS(dbus_connection_read_write)
  VORELK_DBUS(dbus_connection_pop_message)
  VORELK_DBUS(dbus_connection_send_with_reply_and_block)
  VORELK_DBUS(dbus_bus_register)
  VORELK_DBUS(dbus_bus_add_match)
  VORELK_DBUS(dbus_message_new_method_call)
  VORELK_DBUS(dbus_message_set_auto_start)
  VORELK_DBUS(dbus_message_append_args)
  VORELK_DBUS(dbus_message_is_signal)
  VORELK_DBUS(dbus_message_unref)
  VORELK_DBUS(dbus_message_iter_init)
  VORELK_DBUS(dbus_message_iter_next)
  VORELK_DBUS(dbus_message_iter_recurse)
  VORELK_DBUS(dbus_message_iter_get_arg_type)
  VORELK_DBUS(dbus_message_iter_get_basic)
#undef VORELK_DBUS

  bool Load() {
    void* lib = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    bool all = true;
    auto bind = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib, name));
      all = all && function;
    };
#define VORELK_DBUS(name) bind(name, #name);
    VORELK_DBUS(dbus_error_init)
    VORELK_DBUS(dbus_error_free)
    VORELK_DBUS(dbus_connection_open_private)
    VORELK_DBUS(dbus_connection_close)
    VORELK_DBUS(dbus_connection_unref)
    VORELK_DBUS(dbus_connection_set_exit_on_disconnect)
    VORELK_DBUS(dbus_connection_get_unix_fd)
    VORELK_DBUS(dbus_connection_get_is_connected)
    VORELK_DBUS(dbus_connection_read_write)
    VORELK_DBUS(dbus_connection_pop_message)
    VORELK_DBUS(dbus_connection_send_with_reply_and_block)
    VORELK_DBUS(dbus_bus_register)
    VORELK_DBUS(dbus_bus_add_match)
    VORELK_DBUS(dbus_message_new_method_call)
    VORELK_DBUS(dbus_message_set_auto_start)
    VORELK_DBUS(dbus_message_append_args)
    VORELK_DBUS(dbus_message_is_signal)
    VORELK_DBUS(dbus_message_unref)
    VORELK_DBUS(dbus_message_iter_init)
    VORELK_DBUS(dbus_message_iter_next)
    VORELK_DBUS(dbus_message_iter_recurse)
    VORELK_DBUS(dbus_message_iter_get_arg_type)
    VORELK_DBUS(dbus_message_iter_get_basic)
#undef VORELK_DBUS
    return all;
  }
};

constexpr const char* kA11yName = "org.a11y.Bus";
constexpr const char* kA11yPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// Whether a dictionary of org.a11y.Status properties (a{sv}) turns accessibility on.
bool SaysEnabled(const DBus& d, DBusMessageIter* dict) {
  if (d.dbus_message_iter_get_arg_type(dict) != DBUS_TYPE_ARRAY) return false;
  DBusMessageIter entry;
  for (d.dbus_message_iter_recurse(dict, &entry);
       d.dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
       d.dbus_message_iter_next(&entry)) {
    DBusMessageIter field, value;
    d.dbus_message_iter_recurse(&entry, &field);
    if (d.dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    d.dbus_message_iter_get_basic(&field, &name);
    d.dbus_message_iter_next(&field);
    if (d.dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_VARIANT) continue;
    d.dbus_message_iter_recurse(&field, &value);
    if (d.dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
    dbus_bool_t on = FALSE;
    d.dbus_message_iter_get_basic(&value, &on);
    if (on && (std::strcmp(name, "IsEnabled") == 0 || std::strcmp(name, "ScreenReaderEnabled") == 0)) {
      return true;
    }
  }
  return false;
}

// A private connection to the session bus that asks once and then listens:
// for the status properties changing, and for the accessibility bus's launcher
// appearing. Waiting costs nothing: its socket is one more of FLTK's descriptors.
class StatusWatch {
 public:
  ~StatusWatch() { Close(); }

  // Connects and asks; false when there is no session bus to ask.
  bool Open() {
    const std::string address = SessionBusAddress();
    if (address.empty() || !dbus_.Load()) return false;
    DBusError error;
    dbus_.dbus_error_init(&error);
    connection_ = dbus_.dbus_connection_open_private(address.c_str(), &error);
    if (connection_) {
      dbus_.dbus_connection_set_exit_on_disconnect(connection_, FALSE);
      if (!dbus_.dbus_bus_register(connection_, &error)) Close();
    }
    dbus_.dbus_error_free(&error);
    if (!connection_) return false;
    // Match first, then ask: a change between the two is not missed.
    dbus_.dbus_bus_add_match(connection_,
                             "type='signal',interface='org.freedesktop.DBus.Properties',"
                             "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'",
                             nullptr);
    dbus_.dbus_bus_add_match(connection_,
                             "type='signal',sender='org.freedesktop.DBus',"
                             "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                             "arg0='org.a11y.Bus'",
                             nullptr);
    int fd = -1;
    if (dbus_.dbus_connection_get_unix_fd(connection_, &fd)) {
      fd_ = fd;
      Fl::add_fd(fd_, FL_READ, OnReadable, this);
    }
    return true;
  }

  // Asks org.a11y.Bus for its status, without starting its launcher when none runs.
  bool AskEnabled() {
    DBusMessage* call = dbus_.dbus_message_new_method_call(kA11yName, kA11yPath, kProperties, "GetAll");
    if (!call) return false;
    dbus_.dbus_message_set_auto_start(call, FALSE);
    const char* interface = kStatus;
    dbus_.dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_.dbus_error_init(&error);
    DBusMessage* reply =
        dbus_.dbus_connection_send_with_reply_and_block(connection_, call, kAskTimeoutMs, &error);
    dbus_.dbus_message_unref(call);
    dbus_.dbus_error_free(&error);
    if (!reply) return false;
    DBusMessageIter args;
    const bool on = dbus_.dbus_message_iter_init(reply, &args) && SaysEnabled(dbus_, &args);
    dbus_.dbus_message_unref(reply);
    return on;
  }

  void Close() {
    if (fd_ >= 0) Fl::remove_fd(fd_);
    fd_ = -1;
    if (connection_) {
      dbus_.dbus_connection_close(connection_);
      dbus_.dbus_connection_unref(connection_);
      connection_ = nullptr;
    }
  }

 private:
  static constexpr int kAskTimeoutMs = 1000;

  static std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
      return address;
    }
    // Where a systemd session keeps its bus. Anything else would make libdbus
    // start a bus of its own, which is not ours to do.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
      const std::string path = std::string(runtime) + "/bus";
      struct stat info {};
      if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + path;
    }
    return {};
  }

  static void OnReadable(int, void* self) { static_cast<StatusWatch*>(self)->Read(); }

  void Read() {
    dbus_.dbus_connection_read_write(connection_, 0);
    bool enable = false;
    while (DBusMessage* message = dbus_.dbus_connection_pop_message(connection_)) {
      DBusMessageIter args;
      if (dbus_.dbus_message_is_signal(message, kProperties, "PropertiesChanged")) {
        // (s interface, a{sv} changed, as invalidated)
        if (dbus_.dbus_message_iter_init(message, &args) && dbus_.dbus_message_iter_next(&args)) {
          enable = enable || SaysEnabled(dbus_, &args);
        }
      } else if (dbus_.dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        // (s name, s old owner, s new owner): a launcher that starts enabled says
        // nothing more, so it is asked.
        const char* owner = "";
        if (dbus_.dbus_message_iter_init(message, &args) && dbus_.dbus_message_iter_next(&args) &&
            dbus_.dbus_message_iter_next(&args) &&
            dbus_.dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
          dbus_.dbus_message_iter_get_basic(&args, &owner);
        }
        enable = enable || (*owner && AskEnabled());
      }
      dbus_.dbus_message_unref(message);
    }
    if (enable) {
      Close();
      // Not from inside FLTK's own walk of its descriptors: the module adds some.
      Fl::add_timeout(0.0, LoadModuleNow);
    } else if (!dbus_.dbus_connection_get_is_connected(connection_)) {
      Close();
    }
  }

  DBus dbus_;
  DBusConnection* connection_ = nullptr;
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
  if (!watch.Open()) return;
  if (watch.AskEnabled()) {
    watch.Close();
    LoadModule();
  }
}

}  // namespace forms::fltk
