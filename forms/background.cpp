/* background.cpp -- a job's thread and its reports, handed to the loop's thread */
#include "forms/background.h"

#include <cmath>
#include <utility>

#include "forms/native.h"

// The backends give a thread and a wake of the loop (native.h); the rest is
// here, in atomics only (one of the Windows compilers has no mutex). Every
// atomic operation is sequentially consistent: the hand-overs below rely on
// one order of all of them.
namespace forms {
namespace background {

// What a job and its thread share. The fields under "loop" are touched on the
// loop's thread only.
struct Channel : std::enable_shared_from_this<Channel> {
  std::atomic<bool> cancel{false};
  // The job is going: a refused wake is not asked again.
  std::atomic<bool> abandoned{false};
  // The latest fraction, and whether the loop has yet to see it.
  std::atomic<double> progress{0.0};
  std::atomic<bool> progress_new{false};
  // `work` returned; `error` is written before and read after.
  std::atomic<bool> done{false};
  std::exception_ptr error;

  // In the mailbox (or taken from it and not yet delivered), holding itself
  // alive by `keep` meanwhile: a channel is there once at most.
  std::atomic<bool> queued{false};
  Channel* next = nullptr;
  std::shared_ptr<Channel> keep;

  // loop
  std::function<void(double)> on_progress;
  std::function<void(std::exception_ptr)> on_done;
  bool detached = false;  // the job is destroyed: nothing more is told
  bool finished = false;  // on_done has run
  int delivering = 0;     // callbacks of this channel running now (nested loops)
};

namespace {

// The channels with news: a stack pushed by any thread and taken whole by
// the loop's, which then delivers them oldest first from `taken`.
std::atomic<Channel*> mailbox{nullptr};
Channel* taken = nullptr;  // loop
// A wake is on its way and has not yet emptied the mailbox: news pushed now
// rides with it.
std::atomic<bool> wake_pending{false};
// The loop's thread never waits for its own queue.
const std::atomic<bool> kAskOnce{true};

// Puts `channel` in the mailbox unless it is there, and wakes the loop unless
// a wake is on its way. The channel's news is written before.
void Post(Channel& channel, const std::atomic<bool>& give_up) noexcept {
  if (channel.queued.exchange(true)) return;  // its delivery will read the news
  channel.keep = channel.shared_from_this();
  Channel* head = mailbox.load();
  do {
    channel.next = head;
  } while (!mailbox.compare_exchange_weak(head, &channel));
  if (wake_pending.exchange(true)) return;
  if (!native::WakeLoop(give_up)) wake_pending = false;
}

struct Delivering {
  explicit Delivering(Channel& channel) : channel(channel) { ++channel.delivering; }
  ~Delivering() { --channel.delivering; }
  Channel& channel;
};

// Tells the job what is new: the latest fraction, then the end. Reading `done`
// first means that every report made before it is seen now, so no fraction
// follows on_done.
void Deliver(Channel& channel) {
  if (channel.detached || channel.finished) return;
  const bool done = channel.done;
  if (channel.progress_new.exchange(false) && channel.on_progress) {
    const Delivering delivering(channel);
    try {
      channel.on_progress(channel.progress);
    } catch (...) {
      // The end comes at the next wake: the thread will post no more.
      if (done) Post(channel, kAskOnce);
      throw;
    }
  }
  if (!done || channel.detached) return;
  channel.finished = true;
  if (!channel.on_done) return;
  const Delivering delivering(channel);
  channel.on_done(std::exchange(channel.error, nullptr));
}

// One channel's news per call (native::PrepareWakes); false when none is left.
// An exception from a callback leaves the rest for a wake asked now.
bool DeliverNext() {
  if (!taken) {
    wake_pending = false;
    // Pushed newest first: turned over, the oldest news goes first.
    for (Channel* c = mailbox.exchange(nullptr); c;) {
      Channel* const older = c->next;
      c->next = taken;
      taken = c;
      c = older;
    }
    if (!taken) return false;
  }
  Channel& channel = *taken;
  taken = channel.next;
  // Once `queued` is clear the thread may push the channel again.
  const std::shared_ptr<Channel> hold = std::move(channel.keep);
  channel.queued = false;
  try {
    Deliver(channel);
  } catch (...) {
    if (taken && !wake_pending.exchange(true) && !native::WakeLoop(kAskOnce)) wake_pending = false;
    throw;
  }
  return true;
}

void Report(Channel& channel, double fraction) noexcept {
  if (std::isnan(fraction)) return;
  channel.progress = fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
  channel.progress_new = true;
  Post(channel, channel.abandoned);
}

// The thread's body: nothing it throws leaves it.
void RunWork(Channel& channel, TBackgroundJob::Work& work) noexcept {
  try {
    const std::function<void(double)> progress = [&channel](double fraction) { Report(channel, fraction); };
    TBackgroundJob::Work running = std::move(work);
    running(channel.cancel, progress);
  } catch (...) {
    channel.error = std::current_exception();
  }
  channel.done = true;
  Post(channel, channel.abandoned);
}

}  // namespace
}  // namespace background

TBackgroundJob::TBackgroundJob(Work work, std::function<void(double)> on_progress,
                               std::function<void(std::exception_ptr)> on_done)
    : channel_(std::make_shared<background::Channel>()) {
  channel_->on_progress = std::move(on_progress);
  channel_->on_done = std::move(on_done);
  native::PrepareWakes(background::DeliverNext);
  thread_ = native::StartThread([channel = channel_, work = std::move(work)]() mutable noexcept {
    background::RunWork(*channel, work);
  });
}

void TBackgroundJob::Cancel() { channel_->cancel = true; }

bool TBackgroundJob::Finished() const { return channel_->finished; }

TBackgroundJob::~TBackgroundJob() {
  channel_->cancel = true;
  channel_->abandoned = true;
  thread_->Join();
  // What is still queued for it finds it detached and tells nothing.
  channel_->detached = true;
  // Called from one of its own callbacks, the callbacks go with the channel.
  if (channel_->delivering == 0) {
    channel_->on_progress = nullptr;
    channel_->on_done = nullptr;
  }
}

}  // namespace forms
