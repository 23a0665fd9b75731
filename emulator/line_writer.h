#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace nimbo::emulator {

// Writes lines to a stream from a thread of its own, so that a stream that takes nothing (a
// pipe that nobody reads) never holds up whoever hands a line over. At most `capacity` lines
// wait; what comes while they are full is dropped and counted, and once the stream takes lines
// again the count is written after the lines that were waiting.
class LineWriter {
 public:
  static constexpr std::size_t kDefaultCapacity = 1024;

  explicit LineWriter(std::ostream& out, std::size_t capacity = kDefaultCapacity);
  // Writes what waits, giving the stream up to `kStopGrace` to take it; a stream that takes
  // nothing in that time is left to its thread, which the ending process takes down.
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  static constexpr std::chrono::seconds kStopGrace{2};

  // Hands one line (without its line break) over; never blocks on the stream. Thread-safe.
  void Write(std::string line);

 private:
  // Shared with the thread, which may outlive the writer (see the destructor).
  struct State {
    State(std::ostream& o, std::size_t c) : out(o), capacity(c) {}
    std::ostream& out;
    std::size_t capacity;
    std::mutex mu;
    std::condition_variable changed;
    std::vector<std::string> waiting;
    uint64_t dropped = 0;
    bool stopping = false;
    bool stopped = false;  // set by the thread after its last write
  };
  static void Loop(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace nimbo::emulator
