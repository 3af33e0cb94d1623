// The terminal back-end on a pseudo-terminal: start and refusal, modes given back, keys through
// the terminal, the Esc timeout, a wait that sleeps, outside programs, a resize.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "platform/text.h"
#include "screen/console.h"
#include "screen/headless.h"

namespace {

// The session tests fork a child onto a pseudo-terminal, let it drive the console there, and judge
// it from outside by the number its body returned and the bytes it wrote. The gtest checks stay in
// the parent, because a failure recorded in the child would be lost with it. Where keys are
// needed, the parent types only after a marker word shows up in the output.
struct PtyRun {
  int status = -1;     // the child's exit code
  std::string output;  // everything it sent to the terminal
};

// Runs `body` in a child whose standard input and output are a fresh pseudo-terminal of the
// given size; `feed` (in the parent) may write to the terminal's other side while it runs.
PtyRun OnPty(int cols, int rows, const std::function<int()>& body,
             const std::function<void(int master, const std::string& seen)>& feed = nullptr) {
  PtyRun r;
  int master = -1, slave = -1;
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) return r;
  // Empties the stdio buffers before the fork; otherwise the child holds a copy of pending test
  // output and could write it a second time.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    // Only a session leader can take a controlling terminal, so setsid comes before TIOCSCTTY. The
    // resize test depends on this, as the kernel signals a size change through the controlling
    // terminal.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    if (slave > 1) close(slave);
    con::headless::stop();
    // Leaves without running the exit handlers inherited from the test program; the body's result
    // becomes the exit code.
    _exit(body());
  }
  // With the parent's copy closed, the child's side is fully closed once its last user exits, and
  // the reads below can notice that.
  close(slave);
  int status = 0;
  bool done = false;
  char buf[4096];
  time_t deadline = time(nullptr) + 20;
  while (time(nullptr) < deadline) {
    struct pollfd pf {
      master, POLLIN, 0
    };
    // The short timeout keeps the loop turning for waitpid and feed even while the child is
    // silent.
    if (poll(&pf, 1, 20) > 0) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) r.output.append(buf, static_cast<size_t>(n));
      else if (done) break;
    } else if (done) {
      break;
    }
    // Noting the exit does not leave the loop: further passes read what is still buffered, until a
    // read or a poll brings nothing.
    if (!done && waitpid(pid, &status, WNOHANG) == pid) done = true;
    if (!done && feed) feed(master, r.output);
  }
  if (!done) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  // An exit code stays below 200 in these tests, so a signal stands out: a child killed at the
  // deadline by SIGKILL (9) gives 209.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
  return r;
}

// Compares the flag words and control characters one by one, so line speeds and padding bytes do
// not count.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Writes `bytes` once the child has shown `when` on the terminal.
struct FeedAfter {
  std::string when, bytes;
  // OnPty passes the whole output so far on each pass, so the marker is found again and again;
  // this keeps the bytes from being typed twice.
  bool sent = false;
  void operator()(int master, const std::string& seen) {
    if (!sent && seen.find(when) != std::string::npos) {
      sent = true;
      if (write(master, bytes.data(), bytes.size()) < 0) perror("write");
    }
  }
};

TEST(ConsoleTty, RefusesWithoutATerminal) {
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    std::string why;
    bool ok = con::startTerminal(&why);
    _exit(!ok && !why.empty() ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

TEST(ConsoleTty, RefusesBelow72By14) {
  // One column too few, one row too few, exactly the minimum, and a large size that must be
  // reported as it is.
  struct {
    int cols, rows;
    bool starts;
  } cases[] = {{71, 30, false}, {100, 13, false}, {72, 14, true}, {132, 50, true}};
  for (auto& c : cases) {
    PtyRun r = OnPty(c.cols, c.rows, [&c] {
      std::string why;
      if (con::startTerminal(&why)) {
        con::TextInfo ti;
        con::gettextinfo(&ti);
        int code = ti.screenwidth == c.cols && ti.screenheight == c.rows ? 0 : 8;
        con::endTerminal();
        return code;
      }
      // A proper refusal names the minimum width and gives 1; 9 means the reason lacks it, 8 above
      // means a start with the wrong size.
      return why.find("72") != std::string::npos ? 1 : 9;
    });
    EXPECT_EQ(r.status, c.starts ? 0 : 1) << c.cols << "x" << c.rows;
    // startTerminal alone has to switch to the alternate screen, as enterFullScreen is not called
    // here; a refused start must not switch.
    EXPECT_EQ(r.output.find("\x1b[?1049h") != std::string::npos, c.starts) << c.cols << "x" << c.rows;
  }
}

TEST(ConsoleTty, FullScreenSessionGivesEverythingBack) {
  PtyRun r = OnPty(80, 25, [] {
    termios before{}, during{}, after{};
    tcgetattr(0, &before);
    std::string why;
    if (!con::startTerminal(&why)) return 9;
    con::TextInfo ti;
    con::gettextinfo(&ti);
    if (ti.screenwidth != 80 || ti.screenheight != 25) return 8;
    con::enterFullScreen();
    tcgetattr(0, &during);
    if (during.c_lflag & (ICANON | ECHO)) return 7;
    // Hides the cursor, so that the show sequence looked for after the session has something to
    // undo.
    con::_setcursortype(0);
    con::gotoxy(3, 3);
    con::cputs("HELLO");
    con::flush();
    con::endTerminal();
    con::endTerminal();  // a second end changes nothing
    tcgetattr(0, &after);
    return SameModes(before, after) ? 0 : 6;
  });
  EXPECT_EQ(r.status, 0);
  const std::string& o = r.output;
  size_t alt = o.find("\x1b[?1049h"), hello = o.find("HELLO"), protoOn = o.find("\x1b[>4;1m\x1b[>1u"),
         protoOff = o.find("\x1b[<u\x1b[>4m"), back = o.find("\x1b[?1049l");
  ASSERT_NE(alt, std::string::npos);
  ASSERT_NE(hello, std::string::npos);
  ASSERT_NE(protoOn, std::string::npos);
  ASSERT_NE(protoOff, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(alt, protoOn);
  EXPECT_LT(protoOff, back);  // the keyboard protocol is popped on the screen that pushed it
  // Searched from the protocol's end onwards, so that a cursor shown earlier in the session does
  // not count.
  EXPECT_NE(o.find("\x1b[?25h", protoOff), std::string::npos);
  // The second endTerminal must not leave the alternate screen or pop the keyboard protocol again;
  // a further pop could remove an outer program's entry.
  EXPECT_EQ(o.find("\x1b[?1049l", back + 1), std::string::npos);
  EXPECT_EQ(o.find("\x1b[<u", protoOff + 1), std::string::npos);
}

TEST(ConsoleTty, KeysThroughTheTerminal) {
  // Shift+Up, 漢 in UTF-8, the DEL byte, and Shift+Enter in the CSI u form.
  FeedAfter feed{"READY", std::string("\x1b[1;2A") + "\xe6\xbc\xa2" + "\x7f" + "\x1b[13;2u"};
  PtyRun r = OnPty(
      80, 25,
      [] {
        std::string why;
        if (!con::startTerminal(&why)) return 9;
        con::enterFullScreen();
        con::cputs("READY");
        // Each failed check sets its own bit: 6 means that both the 漢 and the Backspace checks
        // failed.
        int bad = 0;
        // 0x4800 is the BIOS code of Up: scan code 0x48, character 0. The Shift bits (1 and 2) are
        // asked for after the key is read.
        if (con::bioskey(0) != 0x4800 || (con::bioskey(2) & 3) == 0) bad |= 1;
        // One typed character arrives as its two CP932 bytes, 0x8A then 0xBF, and bioskey and
        // getch must draw them from the same input.
        if (con::bioskey(0) != 0x8A || con::getch() != 0xBF) bad |= 2;
        if (con::bioskey(0) != 8) bad |= 4;
        if (con::bioskey(0) != 13 || (con::bioskey(2) & 3) == 0) bad |= 8;
        con::endTerminal();
        return bad;
      },
      std::ref(feed));
  EXPECT_EQ(r.status, 0);
}

TEST(ConsoleTty, BareEscAfterAShortWaitAndAWaitThatSleeps) {
  // A lone ESC may also begin a key sequence, so the console can report it as a key only after no
  // more bytes follow.
  FeedAfter feed{"READY", "\x1b"};
  PtyRun r = OnPty(
      80, 25,
      [] {
        std::string why;
        if (!con::startTerminal(&why)) return 9;
        con::enterFullScreen();
        // Nothing typed: the wait sleeps for its time, using next to no processor time.
        struct timespec c0 {
        }, c1{}, w0{}, w1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        clock_gettime(CLOCK_MONOTONIC, &w0);
        bool got = con::waitkey(300);
        clock_gettime(CLOCK_MONOTONIC, &w1);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        double wall = (w1.tv_sec - w0.tv_sec) + (w1.tv_nsec - w0.tv_nsec) / 1e9;
        double cpu = (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) / 1e9;
        // The wall limit leaves 10 ms of tolerance below the 300 asked for; a busy loop would use
        // far more than 0.05 s of processor time.
        if (got || wall < 0.29 || cpu > 0.05) return 1;
        // Shown only now, so that the Esc cannot arrive during the measured wait above.
        con::cputs("READY");
        clock_gettime(CLOCK_MONOTONIC, &w0);
        uint16_t k = con::bioskey(0);
        clock_gettime(CLOCK_MONOTONIC, &w1);
        con::endTerminal();
        if (k != 27) return 2;
        return 0;
      },
      std::ref(feed));
  EXPECT_EQ(r.status, 0);
}

TEST(ConsoleTty, OutsideProgramGetsTheStartModesAndTheScreenComesBack) {
  std::string dir = testing::TempDir();
  std::string f0 = dir + "/tty_modes_start", f1 = dir + "/tty_modes_inside";
  PtyRun r = OnPty(80, 25, [&] {
    if (system(("stty -g >" + f0).c_str()) != 0) return 9;
    std::string why;
    if (!con::startTerminal(&why)) return 9;
    con::enterFullScreen();
    con::gotoxy(1, 2);
    con::cputs("BEFORE");
    con::flush();
    // The exit code 5 travels back through runCommand's wait status and becomes the child's own,
    // distinct from the 9 of a failed step.
    int st = con::runCommand("stty -g >" + f1 + "; exit 5");
    con::flush();
    con::endTerminal();
    return WIFEXITED(st) ? WEXITSTATUS(st) : 9;
  });
  EXPECT_EQ(r.status, 5);
  auto slurp = [](const std::string& p) {
    std::string s;
    if (FILE* f = fopen(p.c_str(), "r")) {
      char b[512];
      size_t n;
      while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
      fclose(f);
    }
    return s;
  };
  std::string start = slurp(f0), inside = slurp(f1);
  unlink(f0.c_str());
  unlink(f1.c_str());
  // Two files that could not be read would compare as equal empty strings, so the first must have
  // content.
  EXPECT_FALSE(start.empty());
  EXPECT_EQ(start, inside);
  // After the program the whole screen is sent again.
  size_t first = r.output.find("BEFORE");
  ASSERT_NE(first, std::string::npos);
  // The body writes the word once, so a second occurrence comes from the redraw.
  EXPECT_NE(r.output.find("BEFORE", first + 1), std::string::npos);
}

TEST(ConsoleTty, ResizeIsNotedAndTakenOnceByTakeResize) {
  bool resized = false;
  auto feed = [&](int master, const std::string& seen) {
    if (!resized && seen.find("READY") != std::string::npos) {
      resized = true;
      struct winsize ws {};
      ws.ws_col = 100;
      ws.ws_row = 30;
      ioctl(master, TIOCSWINSZ, &ws);
      // Gives the child time to note the size change before the key ends its wait.
      usleep(100000);
      if (write(master, "x", 1) < 0) perror("write");
    }
  };
  PtyRun r = OnPty(
      80, 25,
      [] {
        std::string why;
        if (!con::startTerminal(&why)) return 9;
        con::enterFullScreen();
        con::cputs("READY");
        con::bioskey(0);
        con::TextInfo ti;
        con::gettextinfo(&ti);
        if (ti.screenwidth != 80) return 1;  // the reader takes the size where it asks for it
        int cols = 0, rows = 0;
        if (!con::takeResize(&cols, &rows) || cols != 100 || rows != 30) return 3;
        if (con::takeResize(&cols, &rows)) return 4;  // taken once
        // The new size applies only after takeResize: 80 columns before it, 100 by 30 now.
        con::gettextinfo(&ti);
        con::endTerminal();
        return ti.screenwidth == 100 && ti.screenheight == 30 ? 0 : 2;
      },
      feed);
  EXPECT_EQ(r.status, 0);
}

}  // namespace
