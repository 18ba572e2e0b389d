/* background.cpp -- the background job's thread and the loop's wake on FLTK */
#include <FL/Fl.H>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "forms/exception.h"
#include "forms/fltk/backend.h"
#include "forms/native.h"

namespace forms::native {

namespace {

class FltkThread : public Thread {
 public:
  explicit FltkThread(std::function<void()> body) : thread_(std::move(body)) {}
  ~FltkThread() override { Join(); }
  void Join() noexcept override {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

bool (*deliver_posted)() = nullptr;

// Run by Fl::wait() on the loop's thread, in any loop, when the pipe that
// Fl::lock() set up says a thread has called Fl::awake().
void Delivered(void*) {
  if (!deliver_posted) return;
  bool more = true;
  while (more) {
    more = false;
    fltk::RunHandler([&more] { more = deliver_posted(); });
  }
}

void Nothing(void*) {}

}  // namespace

std::unique_ptr<Thread> StartThread(std::function<void()> body) {
  try {
    return std::make_unique<FltkThread>(std::move(body));
  } catch (const std::system_error& e) {
    throw Exception(std::string("cannot start a thread for the work in the background: ") + e.what());
  }
}

void PrepareWakes(bool (*deliver)()) {
  if (deliver_posted) return;
  // Once for the program: without it Fl::awake() wakes nothing. From now on
  // the loop's thread holds FLTK's lock except while Fl::wait() waits; no
  // other thread of ours ever takes it, nor touches a widget.
  Fl::lock();
  // FLTK makes the mutex of its ring of awake callbacks at the first call,
  // unguarded: made here, before any thread can race for it.
  Fl::awake(Nothing, nullptr);
  deliver_posted = deliver;
}

bool WakeLoop(const std::atomic<bool>& give_up) noexcept {
  // Fl::awake() refuses only when its ring of 1,024 callbacks is full; the
  // pipe it writes still wakes the loop, which empties the ring meanwhile.
  while (Fl::awake(Delivered, nullptr) != 0) {
    if (give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace forms::native
