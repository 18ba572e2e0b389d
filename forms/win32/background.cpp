/* background.cpp -- the background job's thread and the loop's wake on Win32 */
#include <process.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "forms/exception.h"
#include "forms/native.h"
#include "forms/win32/backend.h"

namespace forms::native {

namespace {

// Started by msvcrt's _beginthreadex, which sets up the C runtime's data for
// the thread (CreateThread leaves it to chance); joined by its handle.
class Win32Thread : public Thread {
 public:
  explicit Win32Thread(std::function<void()> body) : body_(std::move(body)) {}
  ~Win32Thread() override {
    Join();
    if (handle_) CloseHandle(handle_);
  }

  void Start() {
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, Entry, this, 0, nullptr);
    if (!handle) {
      throw Exception(std::string("cannot start a thread for the work in the background: ") +
                      std::strerror(errno));
    }
    handle_ = reinterpret_cast<HANDLE>(handle);
  }
  void Join() noexcept override {
    if (handle_ && !joined_) {
      WaitForSingleObject(handle_, INFINITE);
      joined_ = true;
    }
  }

 private:
  // The system's entry point: no exception crosses it.
  static unsigned __stdcall Entry(void* thread) noexcept {
    try {
      static_cast<Win32Thread*>(thread)->body_();
    } catch (...) {
    }
    return 0;
  }

  std::function<void()> body_;
  HANDLE handle_ = nullptr;
  bool joined_ = false;
};

constexpr UINT kWake = WM_APP + 1;
constexpr wchar_t kWakeClass[] = L"VorelkWakes";

// A message-only window of the loop's thread: a message posted to a window
// reaches it from any loop that dispatches (a message box's too), where a
// thread message would be lost.
class WakeWindow {
 public:
  WakeWindow(const WakeWindow&) = delete;
  WakeWindow& operator=(const WakeWindow&) = delete;
  WakeWindow() = default;
  // The one of the program.
  static WakeWindow& Shared();
  ~WakeWindow() {
    if (HWND window = window_.exchange(nullptr)) DestroyWindow(window);
    if (registered_) UnregisterClassW(kWakeClass, GetModuleHandleW(nullptr));
  }

  void Make(bool (*deliver)()) {
    if (window_) return;
    deliver_ = deliver;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registered_) {
      WNDCLASSW type{};
      type.lpfnWndProc = Procedure;
      type.hInstance = instance;
      type.lpszClassName = kWakeClass;
      if (!RegisterClassW(&type)) throw Exception("cannot register the window of background work");
      registered_ = true;
    }
    const HWND window = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window) throw Exception("cannot create the window of background work");
    window_ = window;
  }
  bool Post() noexcept {
    const HWND window = window_;
    return window && PostMessageW(window, kWake, 0, 0);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kWake) {
      bool more = true;
      while (more) {
        more = false;
        win32::Guarded([&more] {
          more = Shared().deliver_();
          return LRESULT{0};
        });
        // After an exception (Guarded ends the loop) the rest has a wake of its own.
      }
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  std::atomic<HWND> window_{nullptr};
  bool registered_ = false;
  bool (*deliver_)() = nullptr;
};

WakeWindow& WakeWindow::Shared() {
  static WakeWindow wake;
  return wake;
}

}  // namespace

std::unique_ptr<Thread> StartThread(std::function<void()> body) {
  auto thread = std::make_unique<Win32Thread>(std::move(body));
  thread->Start();
  return thread;
}

void PrepareWakes(bool (*deliver)()) { WakeWindow::Shared().Make(deliver); }

bool WakeLoop(const std::atomic<bool>& give_up) noexcept {
  // PostMessage refuses when the thread's queue holds its most (10,000 by
  // default); the loop empties it meanwhile.
  while (!WakeWindow::Shared().Post()) {
    if (give_up) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace forms::native
