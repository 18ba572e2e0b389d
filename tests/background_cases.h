/* background_cases.h -- the background job's checks, run by each backend's loop */
#ifndef VORELK_TESTS_BACKGROUND_CASES_H
#define VORELK_TESTS_BACKGROUND_CASES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/background.h"
#include "forms/exception.h"

namespace background_cases {

// What each backend's check file gives: its own event loop, waited on with
// no period, so that a job whose posts do not wake the loop fails by its
// deadline.
class Loop {
 public:
  virtual ~Loop() = default;
  // Handles events as they come until `done` holds or `seconds` pass;
  // returns done(). `done` is asked after each event handled.
  virtual bool RunUntil(const std::function<bool()>& done, double seconds) = 0;
  // A timer calling `tick` from the loop every `seconds`, until the handle goes.
  virtual std::shared_ptr<void> Every(double seconds, std::function<void()> tick) = 0;
  // The test's thread pauses, the loop not run meanwhile.
  virtual void Nap() = 0;
};

// What the loop was told, in order.
struct Told {
  std::vector<double> fractions;  // each on_progress
  std::vector<std::string> order;  // "progress" and "done"
  int done = 0;
  std::exception_ptr error;
};

inline std::unique_ptr<forms::TBackgroundJob> Start(forms::TBackgroundJob::Work work, Told& told) {
  return std::make_unique<forms::TBackgroundJob>(
      std::move(work),
      [&told](double fraction) {
        told.fractions.push_back(fraction);
        told.order.push_back("progress");
      },
      [&told](std::exception_ptr error) {
        ++told.done;
        told.error = error;
        told.order.push_back("done");
      });
}

// Waits on the test's thread, the loop not run, until `done` or 10 s pass.
inline bool WaitWithoutLoop(Loop& loop, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.Nap();
  }
  return true;
}

// On the job's thread: until `done`, cancel or 10 s.
inline bool WaitOnWorker(const std::atomic<bool>& cancel, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && !cancel) {
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  return done();
}

struct Cancelled {};

// A thousand reports made while the loop is busy reach it as one, the last,
// before on_done.
inline void ReportsMadeWhileTheLoopIsBusyArriveAsTheLatestOne(Loop& loop) {
  Told told;
  std::atomic<bool> returned{false};
  auto job = Start(
      [&returned](const std::atomic<bool>&, const std::function<void(double)>& progress) {
        for (int i = 1; i <= 1000; ++i) progress(i / 1000.0);
        returned = true;
      },
      told);
  ASSERT_TRUE(WaitWithoutLoop(loop, [&] { return returned.load(); }));
  EXPECT_TRUE(told.order.empty()) << "a callback ran outside the loop";
  ASSERT_TRUE(loop.RunUntil([&] { return job->Finished(); }, 10));
  EXPECT_EQ(told.fractions, std::vector<double>{1.0});
  EXPECT_EQ(told.order, (std::vector<std::string>{"progress", "done"}));
  EXPECT_EQ(told.error, nullptr);
}

// Each report reaches the loop while the work still runs, in order, and
// on_done comes once, after the last.
inline void ProgressReachesTheLoopWhileTheWorkRunsAndOnDoneComesLast(Loop& loop) {
  Told told;
  std::atomic<double> seen{-1.0};
  std::atomic<bool> timed_out{false};
  auto job = forms::TBackgroundJob(
      [&](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
        for (double f : {0.25, 0.5, 1.0}) {
          progress(f);
          if (!WaitOnWorker(cancel, [&] { return seen == f; })) timed_out = true;
        }
      },
      [&](double fraction) {
        told.fractions.push_back(fraction);
        told.order.push_back("progress");
        seen = fraction;
      },
      [&](std::exception_ptr error) {
        ++told.done;
        told.error = error;
        told.order.push_back("done");
      });
  ASSERT_TRUE(loop.RunUntil([&] { return job.Finished(); }, 20));
  EXPECT_FALSE(timed_out) << "a report did not reach the loop while the work waited for it";
  EXPECT_EQ(told.fractions, (std::vector<double>{0.25, 0.5, 1.0}));
  EXPECT_EQ(told.order, (std::vector<std::string>{"progress", "progress", "progress", "done"}));
  EXPECT_EQ(told.done, 1);
}

// Fractions past the ends are told as the ends; NaN is not told.
inline void FractionsOutsideTheRangeAreToldAsItsEnds(Loop& loop) {
  struct Case {
    double reported;
    std::vector<double> told;
  };
  const Case cases[] = {
      {-0.5, {0.0}}, {1.5, {1.0}}, {0.75, {0.75}}, {std::nan(""), {}},
      {-std::numeric_limits<double>::infinity(), {0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    Told told;
    auto job = Start([&c](const std::atomic<bool>&, const std::function<void(double)>& progress) {
      progress(c.reported);
    }, told);
    ASSERT_TRUE(loop.RunUntil([&] { return job->Finished(); }, 10));
    EXPECT_EQ(told.fractions, c.told);
  }
}

// What the work throws is what on_done is given; nothing thrown, null.
inline void WhatTheWorkThrowsIsCarriedToOnDone(Loop& loop) {
  struct Case {
    const char* what;
    std::function<void()> body;
    std::function<void(std::exception_ptr)> check;
  };
  const Case cases[] = {
      {"nothing", [] {}, [](std::exception_ptr e) { EXPECT_EQ(e, nullptr); }},
      {"a standard exception", [] { throw std::runtime_error("dans le calcul"); },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (const std::runtime_error& error) {
           EXPECT_STREQ(error.what(), "dans le calcul");
         }
       }},
      {"the toolkit's exception", [] { throw forms::Exception("m\xE9moire"); },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (const forms::Exception& error) {
           EXPECT_EQ(error.Message(), "m\xE9moire");
         }
       }},
      {"an int", [] { throw 42; },
       [](std::exception_ptr e) {
         try {
           std::rethrow_exception(e);
         } catch (int thrown) {
           EXPECT_EQ(thrown, 42);
         }
       }},
      {"memory run out", [] { throw std::bad_alloc(); },
       [](std::exception_ptr e) { EXPECT_THROW(std::rethrow_exception(e), std::bad_alloc); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Told told;
    auto job = Start([&c](const std::atomic<bool>&, const std::function<void(double)>&) { c.body(); }, told);
    ASSERT_TRUE(loop.RunUntil([&] { return job->Finished(); }, 10));
    EXPECT_EQ(told.done, 1);
    try {
      c.check(told.error);
    } catch (...) {
      ADD_FAILURE() << "on_done was given another exception";
    }
  }
}

// A work that runs until cancelled ends on Cancel, and on_done comes with what
// it threw as it saw the flag.
inline void CancelEndsALongWorkAndOnDoneStillComes(Loop& loop) {
  Told told;
  std::atomic<bool> ran_out{false};
  auto job = Start(
      [&ran_out](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (long i = 0; !cancel; ++i) {
          if (std::chrono::steady_clock::now() > deadline) {
            ran_out = true;
            return;
          }
          progress(static_cast<double>(i % 1000) / 1000.0);
        }
        throw Cancelled{};
      },
      told);
  ASSERT_TRUE(loop.RunUntil([&] { return !told.fractions.empty(); }, 10)) << "no report came";
  EXPECT_FALSE(job->Finished());
  job->Cancel();
  ASSERT_TRUE(loop.RunUntil([&] { return job->Finished(); }, 10)) << "on_done did not come after Cancel";
  EXPECT_FALSE(ran_out);
  EXPECT_EQ(told.done, 1);
  EXPECT_EQ(told.order.back(), "done");
  EXPECT_THROW(std::rethrow_exception(told.error), Cancelled);
  // Cancelled again once done: nothing more.
  job->Cancel();
  EXPECT_TRUE(job->Finished());
}

// Timers keep firing in the loop while the work runs flat out.
inline void TheLoopAnswersWhileTheWorkRuns(Loop& loop) {
  std::atomic<bool> running{false};
  auto job = forms::TBackgroundJob(
      [&running](const std::atomic<bool>& cancel, const std::function<void(double)>&) {
        running = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        volatile unsigned long sum = 0;
        while (!cancel && std::chrono::steady_clock::now() < deadline) sum = sum + 1;
        running = false;
      },
      nullptr, nullptr);
  int ticks = 0;
  bool worked_throughout = true;
  const auto timer = loop.Every(0.02, [&] {
    ++ticks;
    if (!running) worked_throughout = false;
  });
  ASSERT_TRUE(WaitWithoutLoop(loop, [&] { return running.load(); }));
  EXPECT_TRUE(loop.RunUntil([&] { return ticks >= 10; }, 10)) << ticks << " ticks in 10 s";
  EXPECT_TRUE(worked_throughout) << "the work was not running at every tick";
  EXPECT_FALSE(job.Finished());
  job.Cancel();
  EXPECT_TRUE(loop.RunUntil([&] { return job.Finished(); }, 10));
}

// A job destroyed while its thread runs and its posts wait in the queue tells
// nothing more: its callbacks would touch memory freed after it (caught by
// the address sanitizer) and count a call.
inline void ADestroyedJobTellsNothingMoreAndItsQueuedPostsAreDropped(Loop& loop) {
  struct Witness {
    int calls = 0;
  };
  auto witness = std::make_unique<Witness>();
  int calls_after = 0;
  bool destroyed = false;
  std::atomic<long> reports{0};
  auto job = std::make_unique<forms::TBackgroundJob>(
      [&reports](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
        while (!cancel) {
          progress(0.5);
          ++reports;
        }
        progress(1.0);
      },
      [&, w = witness.get()](double) {
        ++w->calls;
        if (destroyed) ++calls_after;
      },
      [&, w = witness.get()](std::exception_ptr) {
        ++w->calls;
        if (destroyed) ++calls_after;
      });
  ASSERT_TRUE(loop.RunUntil([&] { return witness->calls > 0; }, 10));
  // Reports made once the loop stops put the job's post in the queue.
  const long before = reports;
  ASSERT_TRUE(WaitWithoutLoop(loop, [&] { return reports > before + 10; }));
  job.reset();
  destroyed = true;
  witness.reset();
  // A later job's end comes after whatever the first left queued.
  Told told;
  auto later = Start([](const std::atomic<bool>&, const std::function<void(double)>& progress) { progress(1.0); },
                     told);
  ASSERT_TRUE(loop.RunUntil([&] { return later->Finished(); }, 10));
  EXPECT_EQ(calls_after, 0);
  EXPECT_EQ(told.order, (std::vector<std::string>{"progress", "done"}));
}

// A job may be destroyed from its own callbacks (a new generator replacing the
// analysis): what was left is not told, and the loop goes on.
inline void AJobDestroyedFromItsOwnCallbackTellsNothingMore(Loop& loop) {
  for (const bool in_progress : {true, false}) {
    SCOPED_TRACE(in_progress ? "from on_progress" : "from on_done");
    std::unique_ptr<forms::TBackgroundJob> job;
    int progress_calls = 0, done_calls = 0;
    job = std::make_unique<forms::TBackgroundJob>(
        [](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
          for (int i = 0; i < 1000 && !cancel; ++i) progress(i / 1000.0);
        },
        [&](double) {
          ++progress_calls;
          if (in_progress) job.reset();
        },
        [&](std::exception_ptr) {
          ++done_calls;
          job.reset();
        });
    ASSERT_TRUE(loop.RunUntil([&] { return !job; }, 10));
    // Anything still queued for it is handled before a later job's end.
    Told told;
    auto later = Start([](const std::atomic<bool>&, const std::function<void(double)>&) {}, told);
    ASSERT_TRUE(loop.RunUntil([&] { return later->Finished(); }, 10));
    if (in_progress) {
      EXPECT_EQ(progress_calls, 1);
      EXPECT_EQ(done_calls, 0);
    } else {
      EXPECT_EQ(done_calls, 1);
    }
  }
}

// Many jobs at once, each told its own end once: the posts of one never reach
// another's callbacks.
inline void ManyJobsAtOnceEachHearItsOwn(Loop& loop) {
  constexpr int kJobs = 24;
  std::vector<Told> told(kJobs);
  std::vector<std::unique_ptr<forms::TBackgroundJob>> jobs;
  for (int j = 0; j < kJobs; ++j) {
    jobs.push_back(Start(
        [j](const std::atomic<bool>&, const std::function<void(double)>& progress) {
          for (int i = 0; i <= 200; ++i) progress((j + 1) / 100.0 * i / 200.0);
        },
        told[static_cast<std::size_t>(j)]));
  }
  ASSERT_TRUE(loop.RunUntil(
      [&] {
        for (const auto& job : jobs) {
          if (!job->Finished()) return false;
        }
        return true;
      },
      20));
  for (int j = 0; j < kJobs; ++j) {
    SCOPED_TRACE(j);
    const Told& t = told[static_cast<std::size_t>(j)];
    EXPECT_EQ(t.done, 1);
    ASSERT_FALSE(t.fractions.empty());
    EXPECT_DOUBLE_EQ(t.fractions.back(), (j + 1) / 100.0);
    EXPECT_TRUE(std::is_sorted(t.fractions.begin(), t.fractions.end()));
    EXPECT_EQ(t.order.back(), "done");
  }
}

}  // namespace background_cases

#endif
