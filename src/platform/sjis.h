// Shift-JIS (code page 932) byte classes: the bytes that open a double-byte character and the
// bytes that may close one. Every test of a lead or trail byte in the program is one of these.
#pragma once

namespace sjis {

// 0x81-0x9F and 0xE0-0xFC. Takes a key code too: anything above 0xFF is no lead byte.
constexpr bool IsLead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// 0x40-0xFC but 0x7F (the same set as 0x40-0x7E and 0x80-0xFC).
constexpr bool IsTrail(unsigned c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace sjis
