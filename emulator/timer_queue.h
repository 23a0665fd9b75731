#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace nimbo::emulator {

// Runs tasks on one background thread once their delay has passed, in the order of their due
// times (equal times in the order they were added). Tasks still waiting when the queue is
// destroyed never run.
class TimerQueue {
 public:
  TimerQueue();
  ~TimerQueue();
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  // Thread-safe; a task may add further tasks.
  void RunAfter(std::chrono::nanoseconds delay, std::function<void()> task);

 private:
  void Loop();

  std::mutex mu_;
  std::condition_variable changed_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts after the members it uses exist
};

}  // namespace nimbo::emulator
