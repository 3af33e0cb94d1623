// The codes a start can end with; they become the program's exit status (README, man page).
#pragma once

namespace exit_status {
constexpr int Ok = 0;
constexpr int ResumeUnreadable = 1;  // a pending resume file could not be read
constexpr int NoTextSpace = 240;     // memory for a writer or title ran out
constexpr int NoReadPosition = 242;  // the read position of a log could not be taken
constexpr int CannotRewind = 243;    // moving back to the start of a log failed
constexpr int NegativeSize = 244;    // a log's size is negative
constexpr int CannotMeasure = 245;   // moving to the end of a log failed
constexpr int NoBoardSpace = 251;    // the mail board or the free board could not be made
constexpr int CannotOpen = 253;      // a log cannot be opened
constexpr int NoTerminal = 254;      // closing a log failed, or the screen could not be taken
constexpr int Usage = 255;           // no log named: the usage was shown
}  // namespace exit_status
