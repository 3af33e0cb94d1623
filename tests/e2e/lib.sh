# Helpers for terminal tests: the real binary in a real terminal (tmux), driven by keys.
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_start 80 25 "$REVUVA" samples/*.log   # runs the command in a fresh tmux server
#   e2e_wait "ボード選択メニュー"               # polls the screen until the text shows (UTF-8)
#   e2e_keys Enter q                            # tmux send-keys names
#   e2e_screen                                  # the screen as text; e2e_screen_e with colours
#   e2e_wait_exit                               # waits for the command to end; its status in E2E_RC
#   e2e_stop
# The command runs inside a wrapper that records `stty -g` before and after, so e2e_tty_intact
# can tell whether the terminal was given back as it was.
set -u
E2E_TIMEOUT=${E2E_TIMEOUT:-15}
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_SOCK="revuva-e2e-$$-$RANDOM"
E2E_RC=""
export LANG=C.UTF-8 LC_ALL=C.UTF-8

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2 || true
  echo "----------------" >&2
  e2e_stop
  exit 1
}

_tmux() { tmux -u -L "$E2E_SOCK" "$@"; }

# e2e_start COLS ROWS COMMAND [ARGS...]: arguments are quoted for the shell of the pane.
e2e_start() {
  local cols=$1 rows=$2
  shift 2
  local cmd="" a redirect
  for a in "$@"; do cmd+=" $(printf '%q' "$a")"; done
  # Standard error goes to a file (e2e_stderr) unless E2E_STDERR_TTY=1 leaves it on the terminal.
  redirect="2>$E2E_DIR/stderr"
  [ "${E2E_STDERR_TTY:-0}" = 1 ] && redirect=""
  cat >"$E2E_DIR/run.sh" <<RUN
cd $(printf '%q' "$PWD")
stty -g >$E2E_DIR/stty.before
$cmd $redirect
echo \$? >$E2E_DIR/rc.tmp
stty -g >$E2E_DIR/stty.after
mv $E2E_DIR/rc.tmp $E2E_DIR/rc
echo "__E2E_DONE__"
sleep 600
RUN
  _tmux -f /dev/null new-session -d -x "$cols" -y "$rows" -s e2e "env ${E2E_ENV:-} bash $E2E_DIR/run.sh"
  _tmux set-option -t e2e status off >/dev/null
  _tmux resize-window -t e2e -x "$cols" -y "$rows" 2>/dev/null || true
}

e2e_screen() { _tmux capture-pane -p -t e2e; }
e2e_screen_e() { _tmux capture-pane -p -e -t e2e; }
e2e_keys() { _tmux send-keys -t e2e "$@"; }
e2e_literal() { _tmux send-keys -t e2e -l "$@"; }
e2e_pid() { _tmux list-panes -t e2e -F '#{pane_pid}'; }

# e2e_wait TEXT [SECONDS]: until the screen holds TEXT (a fixed string).
e2e_wait() {
  local text=$1 limit=${2:-$E2E_TIMEOUT} end
  end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for: $text"
}

# e2e_wait_gone TEXT [SECONDS]: until the screen no longer holds TEXT.
e2e_wait_gone() {
  local text=$1 limit=${2:-$E2E_TIMEOUT} end
  end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    if ! e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for this to go: $text"
}

e2e_wait_exit() {
  local limit=${1:-$E2E_TIMEOUT} end
  end=$((SECONDS + limit))
  while ((SECONDS < end)); do
    if [ -f "$E2E_DIR/rc" ]; then
      E2E_RC=$(cat "$E2E_DIR/rc")
      return 0
    fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for the program to end"
}

e2e_stderr() { cat "$E2E_DIR/stderr"; }

e2e_tty_intact() {
  cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" || e2e_fail "terminal modes changed: $(cat "$E2E_DIR/stty.before") -> $(cat "$E2E_DIR/stty.after")"
}

# e2e_row N: line N (1-based) of the screen.
e2e_row() { e2e_screen | sed -n "${1}p"; }

# e2e_col TEXT: display column (1-based) where TEXT starts on the first row holding it.
e2e_col() {
  e2e_screen | python3 -c '
import sys, unicodedata
t = sys.argv[1]
for line in sys.stdin.read().split("\n"):
    i = line.find(t)
    if i >= 0:
        w = lambda c: 2 if unicodedata.east_asian_width(c) in "WF" else 1
        print(sum(w(c) for c in line[:i]) + 1)
        break
' "$1"
}

e2e_stop() {
  _tmux kill-server 2>/dev/null || true
  rm -rf "$E2E_DIR"
}

e2e_pass() {
  e2e_stop
  echo "PASS: ${1:-$(basename "$0")}"
}
