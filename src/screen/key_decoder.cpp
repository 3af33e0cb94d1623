// Terminal key sequences to BIOS key words. Covered: ECMA-48 CSI and SS3 forms with the xterm
// modifier parameter, "CSI n ~" keys, rxvt's Shift and Ctrl forms, the Linux console's F1-F5,
// xterm's modifyOtherKeys ("CSI 27;m;c~") and the kitty keyboard protocol ("CSI c;m u").
#include "screen/key_decoder.h"

#include <cstdlib>

#include "platform/sjis.h"
#include "platform/text.h"

namespace con::keys {
namespace {

// Longest sequence worth waiting for; anything longer is no key of ours.
constexpr size_t kMaxSequence = 32;

KeyEvent Ext(uint8_t scan, bool shift = false) { return KeyEvent{static_cast<uint16_t>(scan << 8), shift}; }
KeyEvent Chr(uint8_t c, bool shift = false) { return KeyEvent{c, shift}; }

bool ShiftIn(int mods) { return mods > 1 && ((mods - 1) & 1); }
bool CtrlIn(int mods) { return mods > 1 && ((mods - 1) & 4); }

// Enter with its modifiers: Ctrl+Enter is LF, as the PC keyboard gives it (line input ends with
// it as with Enter; a menu has no line bound to it), Shift+Enter is Enter shifted.
KeyEvent Enter(int mods) { return CtrlIn(mods) ? Chr(10) : Chr(13, ShiftIn(mods)); }

// The keys of "CSI n ~" (and rxvt's "CSI n $", "CSI n ^", "CSI n @").
bool TildeKey(int n, KeyEvent* k, bool shift) {
  uint8_t scan = 0;
  switch (n) {
    case 1:
    case 7:
      scan = kScanHome;
      break;
    case 2:
      scan = kScanIns;
      break;
    case 3:
      scan = kScanDel;
      break;
    case 4:
    case 8:
      scan = kScanEnd;
      break;
    case 5:
      scan = kScanPgUp;
      break;
    case 6:
      scan = kScanPgDn;
      break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      scan = static_cast<uint8_t>(kScanF1 + n - 11);
      break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      scan = static_cast<uint8_t>(kScanF1 + 5 + n - 17);
      break;
    default:
      return false;
  }
  *k = Ext(scan, shift);
  return true;
}

// Cursor and function keys by their final letter (CSI and SS3 alike).
bool LetterKey(char f, KeyEvent* k, bool shift) {
  switch (f) {
    case 'A':
      *k = Ext(kScanUp, shift);
      return true;
    case 'B':
      *k = Ext(kScanDown, shift);
      return true;
    case 'C':
      *k = Ext(kScanRight, shift);
      return true;
    case 'D':
      *k = Ext(kScanLeft, shift);
      return true;
    case 'H':
      *k = Ext(kScanHome, shift);
      return true;
    case 'F':
      *k = Ext(kScanEnd, shift);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      *k = Ext(static_cast<uint8_t>(kScanF1 + f - 'P'), shift);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

Decoder::Decoder(bool terminalIsCp932, Converter convert)
    : cp932_(terminalIsCp932),
      convert_(convert ? convert : [](std::string_view s) { return text::FromLocale(s); }) {}

void Decoder::feed(std::string_view bytes, std::vector<KeyEvent>& out) {
  held_.append(bytes);
  while (!held_.empty() && step(out) == Parse::Done) {
  }
}

void Decoder::expire(std::vector<KeyEvent>& out) {
  if (held_ == "\x1b") out.push_back(Chr(27));
  held_.clear();
}

Decoder::Parse Decoder::step(std::vector<KeyEvent>& out) {
  uint8_t c = static_cast<uint8_t>(held_[0]);
  if (c == 0x1B) return escape(out);
  if (c >= 0x80) return text(out);
  held_.erase(0, 1);
  switch (c) {
    case 0x7F:
    case 0x08:
      out.push_back(Chr(8));  // Backspace, whichever byte the terminal sends for it
      break;
    case 0x00:
      break;  // Ctrl+Space: no key of the reader
    default:
      out.push_back(Chr(c));  // Enter is CR (13), Ctrl+J is LF (10)
  }
  return Parse::Done;
}

Decoder::Parse Decoder::text(std::vector<KeyEvent>& out) {
  uint8_t c = static_cast<uint8_t>(held_[0]);
  if (cp932_) {
    if (!sjis::IsLead(c)) {
      held_.erase(0, 1);
      out.push_back(Chr(c));
      return Parse::Done;
    }
    if (held_.size() < 2) return Parse::NeedMore;
    out.push_back(Chr(c));
    out.push_back(Chr(static_cast<uint8_t>(held_[1])));
    held_.erase(0, 2);
    return Parse::Done;
  }
  size_t len = text::Utf8Length(c);  // c is not ASCII here
  if (len == 0) {                    // not the start of a UTF-8 character
    held_.erase(0, 1);
    return Parse::Done;
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= held_.size()) return Parse::NeedMore;
    if ((static_cast<uint8_t>(held_[i]) & 0xC0) != 0x80) {  // broken: drop what came so far
      held_.erase(0, i);
      return Parse::Done;
    }
  }
  // A character CP932 cannot hold gives nothing.
  for (unsigned char b : convert_(std::string_view(held_).substr(0, len))) out.push_back(Chr(b));
  held_.erase(0, len);
  return Parse::Done;
}

Decoder::Parse Decoder::escape(std::vector<KeyEvent>& out) {
  if (held_.size() < 2) return Parse::NeedMore;
  char kind = held_[1];
  if (kind != '[' && kind != 'O') {
    // ESC followed by anything else: the Esc key, then that byte on its own (an ESC ESC pair
    // is two Esc keys; Alt+letter is Esc and the letter).
    held_.erase(0, 1);
    out.push_back(Chr(27));
    return Parse::Done;
  }
  size_t i = 2;
  if (kind == '[' && held_.size() > 2 && held_[2] == '[') {  // the Linux console's F1-F5
    if (held_.size() < 4) return Parse::NeedMore;
    char f = held_[3];
    if (f >= 'A' && f <= 'E') out.push_back(Ext(static_cast<uint8_t>(kScanF1 + f - 'A')));
    held_.erase(0, 4);
    return Parse::Done;
  }
  // Parameter bytes, then intermediate bytes, then the final byte.
  size_t paramEnd;
  while (i < held_.size() && held_[i] >= 0x30 && held_[i] <= 0x3F) ++i;
  paramEnd = i;
  while (i < held_.size() && held_[i] >= 0x20 && held_[i] <= 0x2F && held_[i] != '$') ++i;
  if (i >= held_.size()) {
    if (held_.size() > kMaxSequence) held_.clear();
    return Parse::NeedMore;
  }
  char final = held_[i];
  bool rxvtShift = final == '$';
  if (!rxvtShift && (final < 0x40 || final > 0x7E)) {
    // Not a sequence after all (a control byte in the middle): drop what came before it.
    held_.erase(0, i);
    return Parse::Done;
  }
  if (kind == '[' && final == 'M' && i == 2) {
    // The old mouse report (a terminal without the SGR form): three raw bytes follow, which
    // must not become keys.
    if (held_.size() < 6) return Parse::NeedMore;
    held_.erase(0, 6);
    return Parse::Done;
  }
  std::string params = held_.substr(2, paramEnd - 2);
  bool plainParams = paramEnd == i;  // no intermediate bytes
  held_.erase(0, i + 1);

  int p[4] = {0, 0, 0, 0};
  int count = 0;
  bool privateParams = !params.empty() && (params[0] < '0' || params[0] > ';');
  if (!privateParams) {
    const char* s = params.c_str();
    while (*s && count < 4) {
      char* end = nullptr;
      p[count++] = static_cast<int>(strtol(s, &end, 10));
      s = end;
      while (*s == ':' || (*s >= '0' && *s <= '9')) ++s;  // sub-parameters are not needed
      if (*s == ';') ++s;
      else break;
    }
  }
  if (privateParams && params[0] == '<' && plainParams && (final == 'M' || final == 'm'))
    return mouse(params.substr(1), final == 'M', out);
  if (privateParams || !plainParams) return Parse::Done;  // no key of ours
  int mods = count >= 2 ? p[1] : 1;
  KeyEvent k;

  if (kind == 'O') {
    if (count == 1 && p[0] > 1) mods = p[0];  // "SS3 2 P" forms
    if (LetterKey(final, &k, ShiftIn(mods))) {
      out.push_back(k);
    } else if (final == 'M') {
      out.push_back(Enter(mods));  // keypad Enter
    } else if (final >= 'p' && final <= 'y') {
      out.push_back(Chr(static_cast<uint8_t>('0' + final - 'p')));
    } else {
      static const char kPad[] = "j*k+l,m-n.o/X=";
      for (const char* q = kPad; *q; q += 2)
        if (final == q[0]) out.push_back(Chr(static_cast<uint8_t>(q[1])));
    }
    return Parse::Done;
  }

  switch (final) {
    case '~':
      if (p[0] == 27 && count >= 3) {  // modifyOtherKeys: CSI 27 ; modifiers ; character ~
        int ch = p[2];
        if (ch == 13) out.push_back(Enter(mods));
        else if (ch == 127 || ch == 8) out.push_back(Chr(8));
        else if (CtrlIn(mods) && ((ch >= '@' && ch <= '_') || (ch >= 'a' && ch <= 'z')))
          out.push_back(Chr(ch & 0x1F));
        else if (ch > 0 && ch < 0x80) out.push_back(Chr(static_cast<uint8_t>(ch)));
        else if (ch >= 0x80)
          for (unsigned char b : convert_(Utf8(static_cast<uint32_t>(ch)))) out.push_back(Chr(b));
      } else if (TildeKey(p[0], &k, ShiftIn(mods))) {
        out.push_back(k);
      }
      break;
    case '$':  // rxvt: Shift with a "CSI n ~" key
    case '@':  // rxvt: Ctrl+Shift
      if (TildeKey(p[0], &k, true)) out.push_back(k);
      break;
    case '^':  // rxvt: Ctrl
      if (TildeKey(p[0], &k, false)) out.push_back(k);
      break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with an arrow
      LetterKey(static_cast<char>(final - 'a' + 'A'), &k, true);
      out.push_back(k);
      break;
    case 'Z':
      out.push_back(Ext(kScanBackTab, true));
      break;
    case 'u': {  // kitty: CSI code ; modifiers u
      int ch = p[0];
      bool shift = ShiftIn(mods);
      if (ch == 13 || ch == 57414) out.push_back(Enter(mods));
      else if (ch == 27) out.push_back(Chr(27));
      else if (ch == 9) out.push_back(shift ? Ext(kScanBackTab, true) : Chr(9));
      else if (ch == 127 || ch == 8) out.push_back(Chr(8));
      else if (ch >= 57399 && ch <= 57408) out.push_back(Chr(static_cast<uint8_t>('0' + ch - 57399)));
      else if (CtrlIn(mods) && ((ch >= '@' && ch <= '_') || (ch >= 'a' && ch <= 'z')))
        out.push_back(Chr(ch & 0x1F));
      else if (ch >= 0x20 && ch < 0x7F) out.push_back(Chr(static_cast<uint8_t>(ch)));
      else if (ch >= 0xA0 && ch < 57344)
        for (unsigned char b : convert_(Utf8(static_cast<uint32_t>(ch)))) out.push_back(Chr(b));
      break;
    }
    default:
      if (count == 1 && p[0] > 1) mods = p[0];  // old "CSI 2 A" forms
      if (LetterKey(final, &k, ShiftIn(mods))) out.push_back(k);
      // Anything else (reports, mouse, unknown keys) is dropped whole.
  }
  return Parse::Done;
}

// SGR mouse report "CSI < button ; column ; row M" (press) or "... m" (release). A wheel turn and
// a press of the left button are keys; releases, motion and the other buttons are dropped.
Decoder::Parse Decoder::mouse(const std::string& params, bool press, std::vector<KeyEvent>& out) {
  int v[3] = {0, 0, 0};
  const char* s = params.c_str();
  for (int n = 0; n < 3; ++n) {
    char* end = nullptr;
    long x = strtol(s, &end, 10);
    if (end == s || x < 0 || x > 32767) return Parse::Done;
    v[n] = static_cast<int>(x);
    s = end;
    if (n < 2) {
      if (*s != ';') return Parse::Done;
      ++s;
    }
  }
  if (!press || (v[0] & 32)) return Parse::Done;  // a release, or the mouse moving
  uint8_t scan;
  if (v[0] & 64) {
    if ((v[0] & 3) > 1) return Parse::Done;  // a sideways wheel
    scan = (v[0] & 1) ? kScanWheelDown : kScanWheelUp;
  } else if ((v[0] & 3) == 0) {
    scan = kScanClick;
  } else {
    return Parse::Done;
  }
  KeyEvent k = Ext(scan, (v[0] & 4) != 0);
  k.mouseX = static_cast<int16_t>(v[1]);
  k.mouseY = static_cast<int16_t>(v[2]);
  out.push_back(k);
  return Parse::Done;
}

}  // namespace con::keys
