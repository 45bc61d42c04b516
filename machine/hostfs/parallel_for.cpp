#include "machine/hostfs/parallel_for.h"

#include <pthread.h>
#include <sched.h>

#include <csignal>
#include <system_error>

namespace machine::hostfs {

struct WorkerPool::Job {
  size_t count, chunk;
  const std::function<void(size_t, size_t)>* work;
  std::atomic<size_t> next{0};
  size_t helping = 0;  // under mutex_

  void Share() {
    for (;;) {
      const size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
      if (begin >= count) return;
      (*work)(begin, std::min(count, begin + chunk));
    }
  }
};

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(std::min(UsableCpus(), kMaxWorkers) - 1);
  return pool;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& w : workers_) w.join();
}

void WorkerPool::Run(size_t count, size_t chunk, unsigned helpers,
                     const std::function<void(size_t, size_t)>& work) {
  std::lock_guard<std::mutex> one(running_);
  StartWorkers();
  Job job{count, chunk, &work};
  size_t wanted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    wanted = wanted_ = std::min<size_t>(helpers, workers_.size());
    ++generation_;
  }
  if (wanted > 0) wake_.notify_all();
  job.Share();
  std::unique_lock<std::mutex> lock(mutex_);
  wanted_ = 0;  // a worker that wakes only now finds nothing to join
  done_.wait(lock, [&] { return job.helping == 0; });
  job_ = nullptr;
}

// The workers begin with the first job, with every signal blocked (a mask they inherit).
void WorkerPool::StartWorkers() {
  if (started_) return;
  started_ = true;
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  try {
    for (unsigned t = 0; t < size_; ++t) workers_.emplace_back([this] { Serve(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those started and the caller share the work.
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void WorkerPool::Serve() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (wanted_ == 0) continue;
    --wanted_;
    Job& job = *job_;
    ++job.helping;
    lock.unlock();
    job.Share();
    lock.lock();
    if (--job.helping == 0) done_.notify_one();
  }
}

unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned WorkersFor(size_t count, size_t perWorker) {
  const size_t wanted = std::max<size_t>(1, count / std::max<size_t>(1, perWorker));
  return static_cast<unsigned>(std::min<size_t>({wanted, UsableCpus(), kMaxWorkers}));
}

void ParallelFor(size_t count, size_t chunk, unsigned threads,
                 const std::function<void(size_t begin, size_t end)>& work) {
  if (threads <= 1 || count <= chunk) {
    for (size_t begin = 0; begin < count; begin += chunk) {
      work(begin, std::min(count, begin + chunk));
    }
    return;
  }
  WorkerPool::Shared().Run(count, chunk, threads - 1, work);
}

}  // namespace machine::hostfs
