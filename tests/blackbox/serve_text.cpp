/* serve_text.cpp -- takes the clipboard with the text read from stdin and serves it once, as another program would */
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/selection_peer.h"

// usage: serve_text < text
// Says "owned" on stdout once it owns the clipboard, serves the text as
// UTF8_STRING (in increments of 256 KiB when larger) and exits 0 once one
// request for it has been answered whole; 2 when none comes within 30 seconds.
int main() {
  peer::Answer answer;
  answer.bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  if (answer.bytes.size() > 256 * 1024) answer.increment = 256 * 1024;
  peer::Peer owner(nullptr, "CLIPBOARD", answer);
  if (!owner.ok()) {
    std::fprintf(stderr, "serve_text: no display\n");
    return 2;
  }
  std::printf("owned\n");
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!owner.served()) {
    if (std::chrono::steady_clock::now() > deadline) return 2;
    pollfd fd{owner.Fd(), POLLIN, 0};
    poll(&fd, 1, 20);
    owner.Pump();
  }
  return 0;
}
