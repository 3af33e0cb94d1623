// Key decoding: the byte sequences a terminal sends, turned into the BIOS key words the reader
// knows (a character byte, or scan code << 8 for an extended key) and the Shift state of each.
// Pure: no terminal, no clock; the caller says when the wait for the rest of a sequence ran out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace con {

struct KeyEvent {
  uint16_t word = 0;               // as bioskey(0) gives it
  bool shift = false;              // Shift held (from the modifier parameter of the sequence)
  int16_t mouseX = 0, mouseY = 0;  // the cell of a mouse click or wheel turn, 1-based
  bool operator==(const KeyEvent&) const = default;
};

namespace keys {

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr int kEscTimeoutMs = 50;

// Scan codes of the extended keys.
// The mouse reports (SGR mode) become keys of their own, past the BIOS scan codes.
constexpr uint8_t kScanWheelUp = 0xF1, kScanWheelDown = 0xF2, kScanClick = 0xF3;
constexpr uint8_t kScanF1 = 0x3B, kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49, kScanLeft = 0x4B,
                  kScanRight = 0x4D, kScanEnd = 0x4F, kScanDown = 0x50, kScanPgDn = 0x51, kScanIns = 0x52,
                  kScanDel = 0x53, kScanBackTab = 0x0F;

// A code point in UTF-8; "" beyond U+10FFFF.
std::string Utf8(uint32_t cp);

class Decoder {
 public:
  // Typed text: a complete character in the terminal's character set to its CP932 bytes
  // ("" when CP932 cannot hold it). Null: text::FromLocale.
  using Converter = std::string (*)(std::string_view);
  explicit Decoder(bool terminalIsCp932 = false, Converter convert = nullptr);

  // Bytes from the terminal; the keys they complete are appended to `out`.
  void feed(std::string_view bytes, std::vector<KeyEvent>& out);
  // True while bytes are held that may be the start of a longer sequence or character.
  bool waiting() const { return !held_.empty(); }
  // No more bytes came within kEscTimeoutMs: a lone ESC is the Esc key, anything else held
  // (a cut sequence or character) is dropped.
  void expire(std::vector<KeyEvent>& out);
  void reset() { held_.clear(); }

 private:
  enum class Parse { Done, NeedMore };
  Parse step(std::vector<KeyEvent>& out);  // consumes from the front of held_
  Parse escape(std::vector<KeyEvent>& out);
  Parse text(std::vector<KeyEvent>& out);
  Parse mouse(const std::string& params, bool press, std::vector<KeyEvent>& out);

  std::string held_;
  bool cp932_;
  Converter convert_;
};

}  // namespace keys
}  // namespace con
