/*
 * Writes log lines to a stream on a background thread, so Write never waits on the stream. At most
 * capacity lines can queue; extra lines are only counted, and Loop writes one notice with the
 * count after its batch. State is shared with the thread so it outlives a detach.
 */
#include "emulator/line_writer.h"

#include <fmt/format.h>

#include <utility>

namespace nimbo::emulator {

LineWriter::LineWriter(std::ostream& out, std::size_t capacity)
    : state_(std::make_shared<State>(out, capacity)), thread_([state = state_] { Loop(state); }) {}

LineWriter::~LineWriter() {
  std::unique_lock lock(state_->mu);
  state_->stopping = true;
  state_->changed.notify_all();
  // If the stream does not drain within kStopGrace, the thread is detached rather than joined, and
  // its own copy of state_ keeps State alive.
  if (state_->changed.wait_for(lock, kStopGrace, [this] { return state_->stopped; })) {
    lock.unlock();
    thread_.join();
  } else {
    thread_.detach();
  }
}

void LineWriter::Write(std::string line) {
  {
    std::lock_guard lock(state_->mu);
    if (state_->waiting.size() >= state_->capacity) {
      ++state_->dropped;
      return;
    }
    state_->waiting.push_back(std::move(line));
  }
  state_->changed.notify_all();
}

void LineWriter::Loop(const std::shared_ptr<State>& state) {
  std::vector<std::string> lines;
  std::unique_lock lock(state->mu);
  while (true) {
    state->changed.wait(
        lock, [&] { return !state->waiting.empty() || state->dropped > 0 || state->stopping; });
    // When stopping, the loop keeps going until both the queue and the drop count are empty, so
    // lines written before destruction still reach the stream.
    if (state->waiting.empty() && state->dropped == 0) break;  // stopping, nothing left
    // Lines are dropped only while all the waiting ones are full, so the count belongs after
    // them.
    lines.swap(state->waiting);
    const uint64_t dropped = std::exchange(state->dropped, 0);
    lock.unlock();
    std::string text;
    for (const std::string& line : lines) (text += line) += '\n';
    if (dropped > 0) {
      text += fmt::format(
          "nimbo-emulator: {} log line{} dropped here: standard error did not take "
          "them in time\n",
          dropped, dropped == 1 ? "" : "s");
    }
    state->out << text;
    state->out.flush();
    lines.clear();
    lock.lock();
  }
  state->stopped = true;
  state->changed.notify_all();
}

}  // namespace nimbo::emulator
