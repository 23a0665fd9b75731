/*
 * One thread sleeps on changed_ until the earliest task is due, a task is added or the destructor
 * sets stopping_; every wake re-reads the queue.
 */
#include "emulator/timer_queue.h"

#include <utility>

namespace nimbo::emulator {

TimerQueue::TimerQueue() : thread_([this] { Loop(); }) {}

TimerQueue::~TimerQueue() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void TimerQueue::RunAfter(std::chrono::nanoseconds delay, std::function<void()> task) {
  {
    std::lock_guard lock(mu_);
    tasks_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
  }
  changed_.notify_one();
}

void TimerQueue::Loop() {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    if (tasks_.empty()) {
      changed_.wait(lock);
      continue;
    }
    auto first = tasks_.begin();
    if (first->first > std::chrono::steady_clock::now()) {
      changed_.wait_until(lock, first->first);
      continue;
    }
    std::function<void()> task = std::move(first->second);
    tasks_.erase(first);
    // The task runs unlocked so that it can call RunAfter without deadlock.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace nimbo::emulator
