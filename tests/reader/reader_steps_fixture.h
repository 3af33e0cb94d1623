// What the reader's screen tests share on the headless console: checks run at the moments the
// reader waits for a key, and screen rows without their trailing blanks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "screen/headless.h"

namespace readertest {

inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Each step looks at the screen and then queues the keys for the next stretch. Running out of
// steps fails the test.
class Steps {
 public:
  Steps& Then(std::function<void()> check, std::vector<uint16_t> keys) {
    steps_.push_back({std::move(check), std::move(keys)});
    return *this;
  }
  void Install() {
    con::headless::onEmpty([this] {
      if (next_ >= steps_.size()) throw con::headless::OutOfKeys{};
      auto& s = steps_[next_++];
      if (s.check) s.check();
      for (uint16_t k : s.keys) con::headless::pushKey(k);
    });
  }
  size_t done() const { return next_; }

 private:
  struct Step {
    std::function<void()> check;
    std::vector<uint16_t> keys;
  };
  std::vector<Step> steps_;
  size_t next_ = 0;
};

}  // namespace readertest
