/* background.h -- work on a thread of its own, reporting to the event loop's thread */
#ifndef VORELK_FORMS_BACKGROUND_H
#define VORELK_FORMS_BACKGROUND_H

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace forms {

namespace native {
class Thread;
}
namespace background {
struct Channel;
}

// Work on a thread of its own, reporting to the event loop's thread. A job is
// made, cancelled, asked and destroyed on the loop's thread only.
class TBackgroundJob {
 public:
  // `work` runs on the new thread and must touch no control; it polls
  // `cancel` and calls `progress(fraction)` as it goes (any thread-safe
  // rate; reports are coalesced: the loop sees the latest, never a flood).
  // A fraction outside [0, 1] is taken as the nearer end; NaN is not told.
  // `work` and what it holds are destroyed on its thread, before on_done.
  using Work = std::function<void(const std::atomic<bool>& cancel,
                                  const std::function<void(double)>& progress)>;

  // `on_progress` and `on_done` run on the event loop's thread, inside the
  // loop like any event handler (a message box's loop included); `on_done`
  // once, after `work` returned, with what it threw (null when nothing), and
  // no on_progress after it. Either may destroy this job. Throws an Exception
  // when the system cannot start the thread.
  TBackgroundJob(Work work, std::function<void(double)> on_progress,
                 std::function<void(std::exception_ptr)> on_done);
  TBackgroundJob(const TBackgroundJob&) = delete;
  TBackgroundJob& operator=(const TBackgroundJob&) = delete;
  // Sets the cancel flag; on_done still comes.
  void Cancel();
  bool Finished() const;  // on_done has run
  // Cancels, waits for the thread, and no callback of this job runs after.
  ~TBackgroundJob();

 private:
  std::shared_ptr<background::Channel> channel_;
  std::unique_ptr<native::Thread> thread_;
};

}  // namespace forms

#endif
