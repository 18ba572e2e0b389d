/* drop_text.cpp -- drags the text read from stdin onto an X window and drops it there, as another program would */
#include <poll.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/selection_peer.h"

// usage: drop_text WINDOW X Y < text
// Drops at (X, Y) of the top-level WINDOW, offering UTF8_STRING and
// text/plain;charset=utf-8, in increments of 256 KiB when larger. Exits 0 when
// the window says it took the drop, 1 when it refused it, 2 when it did not
// answer in time.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: drop_text WINDOW X Y < text\n");
    return 2;
  }
  const auto target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);

  peer::Answer answer;
  answer.bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  answer.targets = {"UTF8_STRING", "text/plain;charset=utf-8"};
  if (answer.bytes.size() > 256 * 1024) answer.increment = 256 * 1024;
  peer::Peer source(nullptr, "XdndSelection", answer);
  if (!source.ok()) {
    std::fprintf(stderr, "drop_text: no display\n");
    return 2;
  }

  // Waits, serving the drop, until `done` holds or `seconds` pass.
  const auto wait_for = [&](const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fd{source.Fd(), POLLIN, 0};
      poll(&fd, 1, 20);
      source.Pump();
    }
    return true;
  };

  Display* display = XOpenDisplay(nullptr);
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  XCloseDisplay(display);

  source.Enter(target, {"text/plain;charset=utf-8", "UTF8_STRING"});
  source.Position(target, root_x, root_y);
  if (!wait_for([&] { return source.status().has_value(); }, 10.0)) return 2;
  if (!*source.status()) return 1;
  source.Drop(target);
  if (!wait_for([&] { return source.finished().has_value(); }, 30.0)) return 2;
  return *source.finished() ? 0 : 1;
}
