// Threads sharing the blocks of a job; see workers.h.
#include "eqmatch/workers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct workers_state {
  int wanted = 1;                        // threads asked for, the caller's own counted
  std::vector<std::thread> threads;      // the threads made so far, waiting between jobs
  std::mutex lock;                       // guards what follows
  std::condition_variable wake, done;    // a job is there / the last thread finished
  const std::function<void(size_t, int)> *job = nullptr; // the job in hand
  size_t blocks = 0;                     // its blocks
  std::atomic<size_t> next{0};           // the next block to take
  int busy = 0;                          // threads still at the job
  unsigned long round = 0;               // jobs handed out
  bool stop = false;                     // the program ends

  ~workers_state() { stop_threads(); }
  void stop_threads() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    wake.notify_all();
    for (std::thread &t : threads) t.join();
    threads.clear();
    stop = false;
  }
};
workers_state wk;

void take_blocks(int worker) {
  for (size_t b; (b = wk.next.fetch_add(1)) < wk.blocks;) (*wk.job)(b, worker);
}

void thread_main(int worker) {
  unsigned long seen = 0;
  std::unique_lock<std::mutex> hold(wk.lock);
  for (;;) {
    wk.wake.wait(hold, [&] { return wk.stop || wk.round != seen; });
    if (wk.stop) return;
    seen = wk.round;
    hold.unlock();
    take_blocks(worker);
    hold.lock();
    if (--wk.busy == 0) wk.done.notify_one();
  }
}

} // namespace

void workers_set(int threads) {
  wk.wanted = threads < 1 ? 1 : threads;
  if (static_cast<int>(wk.threads.size()) + 1 > wk.wanted) wk.stop_threads();
}

int workers_count() { return wk.wanted; }

void workers_run(size_t blocks, const std::function<void(size_t block, int worker)> &job) {
  if (wk.wanted == 1 || blocks < 2) {
    for (size_t b = 0; b < blocks; b++) job(b, 0);
    return;
  }
  while (static_cast<int>(wk.threads.size()) + 1 < wk.wanted)
    wk.threads.emplace_back(thread_main, static_cast<int>(wk.threads.size()) + 1);
  {
    std::lock_guard<std::mutex> hold(wk.lock);
    wk.job = &job;
    wk.blocks = blocks;
    wk.next = 0;
    wk.busy = static_cast<int>(wk.threads.size());
    wk.round++;
  }
  wk.wake.notify_all();
  take_blocks(0);
  std::unique_lock<std::mutex> hold(wk.lock);
  wk.done.wait(hold, [] { return wk.busy == 0; });
}
