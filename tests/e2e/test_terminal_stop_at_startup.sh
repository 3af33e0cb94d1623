#!/usr/bin/env bash
# A reader stopped (Ctrl+Z, or SIGTSTP from outside) gives the shell the terminal as it was
# before the reader began: its modes, the main screen, the cursor. Continued, it takes its own
# again: during the start-up the quiet input (keys wait for the board menu as typed), in the full
# screen raw mode and the whole screen repainted. Whatever ends the start-up (SIGINT, SIGTERM,
# SIGHUP, SIGQUIT) gives the terminal back too.
#
# The reader runs as a job of dash, which leaves the terminal's modes to its jobs as a stopped
# job left them. The start-up is held where it is needed by stopping the terminal's output (Ctrl+S):
# the reader waits in a write of its progress until Ctrl+Q, whatever the machine's speed.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }
. "$(dirname "$0")/terminal_fixture.sh"

WORK=$(mktemp -d /tmp/revuva-stop-startup.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
for k in 0 1 2 3; do "$GENLOG" --world 1 --short --log $k --size 40000000 >"call$k.log"; done
terminal_log small.log 2
# -v lists every article number: the start-up writes much, and so soon waits on held output.
LOGS="-v call0.log call1.log call2.log call3.log"

pane_tty() { _tmux display -p -t e2e '#{pane_tty}'; }
# quiet: the start-up's input (no echo, no line, output still processed); raw: the full screen's.
tty_mode() {
  local m
  m=$(stty -F "$(pane_tty)" -a)
  if [[ "$m" == *" -icanon "* && "$m" == *" -echo "* ]]; then
    if [[ "$m" == *$'\n'"opost "* ]]; then echo quiet; else echo raw; fi
  else
    echo other
  fi
}
screen_state() { _tmux display -p -t e2e '#{cursor_flag} #{alternate_on}'; }

# The reader of this pane (its session), started with ARGS.
reader_pid() { pgrep -s "$(e2e_pid)" -f "^$REVUVA ${1:--v call0.log}" | head -1; }

# Until the terminal leaves the modes it was given in: the start-up's quiet input is expected.
wait_quiet() {  # WHAT-IF-NOT
  local end=$((SECONDS + E2E_TIMEOUT)) mode=other
  while ((SECONDS < end)); do
    mode=$(tty_mode)
    [ "$mode" = other ] || break
  done
  [ "$mode" = quiet ] || e2e_fail "$1 (terminal: $mode)"
}

# The output stopped (Ctrl+S): the reader soon waits in a write of its progress, its input still
# quiet (a write held in raw mode would be the full screen's).
hold_output() {
  local end=$((SECONDS + E2E_TIMEOUT)) pid mode
  e2e_keys C-s
  pid=$(reader_pid)
  [ -n "$pid" ] || e2e_fail "no reader process"
  while ((SECONDS < end)); do
    [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_woken ] && break
    sleep 0.02
  done
  [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_woken ] || e2e_fail "the reader's output was not held"
  mode=$(tty_mode)
  [ "$mode" = quiet ] || e2e_fail "the start-up was over before its output was held (terminal: $mode)"
}

# The start-up held with its quiet input on, as soon as the reader has set it.
hold_startup() {
  wait_quiet "no quiet input seen during the start-up"
  hold_output
}

# A command typed at dash's prompt; "<MARK>" shows once it succeeded (the line typed holds no
# such text).
shell_do() {
  e2e_literal "$1 && echo '<'$2'>'"
  e2e_keys Enter
  e2e_wait "<$2>"
}

start_shell() {
  E2E_STDERR_TTY=1 e2e_start 80 25 env PS1='prompt$ ' dash -i
  e2e_wait 'prompt$'
  shell_do "stty -g >tty.before" "modes-noted"
}

# The shell has the terminal back as it was: the same modes (and it echoes what is typed), the
# main screen, the cursor shown.
expect_given_back() {
  e2e_wait "Stopped"
  [ "$(screen_state)" = "1 0" ] || e2e_fail "$1: cursor hidden or still on the alternate screen ($(screen_state))"
  shell_do "stty -g >tty.now; cmp -s tty.before tty.now" "modes-as-they-were"
  e2e_screen | grep -qF "cmp -s tty.before tty.now" || e2e_fail "$1: the shell does not echo what is typed"
}

# Back from an open board to the menu, the end of reading, and the shell has its modes.
quit_to_shell() {
  e2e_keys Escape
  e2e_wait "［ボード選択メニュー］"
  e2e_keys q
  e2e_wait " 終了しますか？ "
  e2e_keys y
  e2e_wait "ログ・リーダー終了"
  shell_do "stty -g >tty.now; cmp -s tty.before tty.now" "modes-at-the-end"
}

# --- stopped during the start-up, by Ctrl+Z and from outside ---
for how in ctrl-z kill; do
  start_shell
  e2e_literal "$REVUVA $LOGS"
  e2e_keys Enter
  hold_startup
  if [ $how = ctrl-z ]; then
    e2e_keys C-z
  else
    pid=$(reader_pid)
    [ -n "$pid" ] || e2e_fail "no reader process"
    kill -TSTP "$pid"
  fi
  e2e_keys C-q
  expect_given_back "stopped by $how during the start-up"
  e2e_literal "fg"
  e2e_keys Enter
  # Back in the start-up, its input quiet again before the full screen (raw) begins.
  wait_quiet "$how: continued without its quiet input"
  # Keys typed now wait for the board menu as typed: two Downs to #01, Enter (not LF) opens it.
  e2e_keys Down Down Enter
  e2e_wait "［#01 お知らせ］" 60
  quit_to_shell
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done

# --- stopped in the full screen: given back, then the screen comes back whole ---
start_shell
e2e_literal "$REVUVA small.log"
e2e_keys Enter
e2e_wait "(0002) #21 木構造"
pid=$(reader_pid small.log)
[ -n "$pid" ] || e2e_fail "no reader process"
kill -TSTP "$pid"
expect_given_back "stopped in the full screen"
e2e_screen | grep -qF "木構造" && e2e_fail "the board menu stayed over the shell: $(e2e_screen)"
e2e_literal "fg"
e2e_keys Enter
e2e_wait "(0002) #21 木構造"
[ "$(screen_state)" = "0 1" ] || e2e_fail "continued: not the full screen again ($(screen_state))"
[ "$(tty_mode)" = raw ] || e2e_fail "continued: keys not taken as typed ($(tty_mode))"
e2e_keys Enter
e2e_wait "［#21 木構造］"
quit_to_shell
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# --- where no shell could continue it (started without job control: its process group is
# orphaned), a stop is ignored, and the reader goes on at once with its own modes ---
e2e_start 80 25 "$REVUVA" $LOGS
hold_startup
pid=$(reader_pid)
kill -TSTP "$pid"
e2e_keys C-q
hold_output
[[ "$(ps -o stat= -p "$pid")" != T* ]] || e2e_fail "stopped with nobody to continue it"
e2e_keys C-q
e2e_keys Down Down Enter
e2e_wait "［#01 お知らせ］" 60
kill -TSTP "$pid"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
[ "$(screen_state) $(tty_mode)" = "0 1 raw" ] || e2e_fail "after an ignored stop: $(screen_state) $(tty_mode)"
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# --- ended during the start-up: 128 + the signal, the terminal as it was ---
for sig in INT TERM HUP QUIT; do
  e2e_start 80 25 bash -c 'ulimit -c 0; exec "$@"' revuva "$REVUVA" $LOGS
  hold_startup
  case $sig in
    INT) e2e_keys C-c ;;
    QUIT) e2e_keys 'C-\' ;;
    *)
      pid=$(reader_pid)
      [ -n "$pid" ] || e2e_fail "no reader process"
      kill -$sig "$pid"
      ;;
  esac
  e2e_keys C-q
  e2e_wait_exit
  [ "$E2E_RC" = $((128 + $(kill -l $sig))) ] || e2e_fail "SIG$sig during the start-up: exit status $E2E_RC"
  e2e_tty_intact
  [ "$(screen_state)" = "1 0" ] || e2e_fail "SIG$sig: cursor hidden or still on the alternate screen"
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done
e2e_pass
