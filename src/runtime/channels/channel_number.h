// ChannelNumber: the number a channel is known by, 1 to Channels::count.
#pragma once

namespace tagsmith {

// Any number can be named, and Channels refuses one outside its table with
// the error the job expects of a bad file number.  Made only on purpose, so
// that a count, an offset or a colour never passes for a channel.
class ChannelNumber {
 public:
  constexpr explicit ChannelNumber(int number) : number_(number) {}
  [[nodiscard]] constexpr int number() const { return number_; }
  friend constexpr bool operator==(ChannelNumber, ChannelNumber) = default;

 private:
  int number_;
};

}  // namespace tagsmith
