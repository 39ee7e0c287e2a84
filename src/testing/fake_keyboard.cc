/*
 * Turns key times into a count of waiting keys: collectArrived moves the keys whose time the clock
 * has reached out of coming_ and into waiting_, and the calls that look at waiting_ run it first.
 */
#include "testing/fake_keyboard.h"

#include <algorithm>
#include <stdexcept>

namespace tagsmith {

FakeKeyboard::FakeKeyboard(FakeClock& clock, bool terminal) : clock_(clock), terminal_(terminal) {}

void FakeKeyboard::typeAhead(int keys) {
  waiting_ += keys;
}

void FakeKeyboard::pressAt(Clock::Duration when) {
  coming_.insert(std::upper_bound(coming_.begin(), coming_.end(), when), when);
}

int FakeKeyboard::waiting() {
  collectArrived();
  return waiting_;
}

void FakeKeyboard::startWatch() {
  collectArrived();
  watchMark_ = waiting_;
}

bool FakeKeyboard::newKeyWithin(Clock::Duration limit) {
  collectArrived();
  // A key that came since startWatch ends the wait without moving the clock.
  if (waiting_ > watchMark_) return true;
  if (coming_.empty()) {
    if (limit == Clock::Duration::max()) throw std::logic_error("no key will ever end this wait");
    clock_.advance(limit);
    return false;
  }
  const Clock::Duration untilKey = coming_.front() - clock_.now();
  // A key due exactly at the limit still ends the wait.
  if (untilKey > limit) {
    clock_.advance(limit);
    return false;
  }
  clock_.advanceTo(coming_.front());
  collectArrived();
  return true;
}

void FakeKeyboard::discardTypeAhead() {
  collectArrived();
  discarded_ += waiting_;
  waiting_ = 0;
  watchMark_ = 0;
}

void FakeKeyboard::readKey() {
  collectArrived();
  if (waiting_ == 0) {
    if (coming_.empty()) throw std::logic_error("no key will ever come to be read");
    clock_.advanceTo(coming_.front());
    collectArrived();
  }
  --waiting_;
  // Taking a key older than the watch lowers the mark too: with both at 2, one read leaves both at
  // 1, so the next arrival still counts as new.
  watchMark_ = std::min(watchMark_, waiting_);
  ++keysRead_;
}

void FakeKeyboard::collectArrived() {
  const auto arrived = std::upper_bound(coming_.begin(), coming_.end(), clock_.now());
  waiting_ += static_cast<int>(arrived - coming_.begin());
  coming_.erase(coming_.begin(), arrived);
}

}  // namespace tagsmith
