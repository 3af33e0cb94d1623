# Helpers for terminal tests: the real binary in a real terminal (tmux), driven by keys.
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_start 80 25 "$REVUVA" samples/*.log   # runs the command in a fresh tmux server
#   e2e_wait "ボード選択メニュー"               # polls the screen until the text shows (UTF-8)
#   e2e_keys Enter q                            # tmux send-keys names
#   e2e_keys_apart Down Enter                   # the same, one key at a time
#   e2e_screen                                  # the screen as text; e2e_screen_e with colours
#   e2e_wait_exit                               # waits for the command to end; its status in E2E_RC
#   e2e_ended_saying TEXT STATUS                # ended with STATUS, TEXT on the screen, tty intact
#   e2e_expect_colour "(0002) #04" 15 0         # FG [BG] of the text's first character, now
#   e2e_wait_colour "(0002) #04" 15 7           # the same, polling until E2E_TIMEOUT
#   e2e_write_sjis FILE <lines                  # Shift-JIS CR LF lines (a log) from UTF-8 ones
#   e2e_write_resume DIR <lines                 # a resume file in DIR from UTF-8 lines
#   e2e_on_article 12                           # the viewer shows article 12 from its top
#   e2e_quit_reading                            # Q, Y: the end, status 0, terminal intact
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
  # The 16-colour palette unless a test asks for more (E2E_ENV="TERM=xterm-256color", ...); the
  # user's own VISUAL would stand in for the editor of tests that leave EDITOR unset.
  _tmux -f /dev/null new-session -d -x "$cols" -y "$rows" -s e2e "env -u COLORTERM -u VISUAL TERM=screen ${E2E_ENV:-} bash $E2E_DIR/run.sh"
  _tmux set-option -t e2e status off >/dev/null
  _tmux resize-window -t e2e -x "$cols" -y "$rows" 2>/dev/null || true
}

e2e_screen() { _tmux capture-pane -p -t e2e; }
e2e_screen_e() { _tmux capture-pane -p -e -t e2e; }
e2e_keys() { _tmux send-keys -t e2e "$@"; }
# e2e_keys_apart KEY...: one key at a time, as a user types them.
e2e_keys_apart() {
  local x
  for x in "$@"; do
    e2e_keys "$x"
    sleep 0.15
  done
}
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

# e2e_ended_saying TEXT STATUS: the program ended with STATUS and, after its closing line, the
# screen holds TEXT (stderr on the terminal: E2E_STDERR_TTY=1); the terminal was given back.
e2e_ended_saying() {
  e2e_wait_exit
  e2e_wait "ＺＮＢ ログ・リーダー終了"
  e2e_screen | grep -qF -- "$1" || e2e_fail "not on the screen at the end: $1"
  [ "$E2E_RC" = "$2" ] || e2e_fail "exit status $E2E_RC, expected $2"
  e2e_tty_intact
}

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

# e2e_colour TEXT: "FG BG" of the first character of TEXT on the screen, as palette indexes 0-15
# in the terminal's (ANSI) order (bright colours 8-15: light cyan 14, white 15; the bar's grey 7),
# from the escapes of capture-pane -e. Empty when TEXT is not on the screen.
e2e_colour() {
  e2e_screen_e | python3 -c '
import re, sys
want = sys.argv[1]
fg = bg = None; bold = False  # capture-pane sends only changes: the state runs across lines
for line in sys.stdin.read().split("\n"):
    out = []; attrs = []
    for part in re.split(r"(\x1b\[[0-9;:]*m)", line):
        if part.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in re.split("[;:]", part[2:-1])] or [0]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0: fg = bg = None; bold = False
                elif c == 1: bold = True
                elif c == 22: bold = False
                elif 30 <= c <= 37: fg = c - 30
                elif c == 39: fg = None
                elif 40 <= c <= 47: bg = c - 40
                elif c == 49: bg = None
                elif 90 <= c <= 97: fg = c - 90 + 8
                elif 100 <= c <= 107: bg = c - 100 + 8
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38: fg = codes[i + 2]
                    else: bg = codes[i + 2]
                    i += 2
                i += 1
        else:
            for ch in part:
                out.append(ch)
                f = fg if fg is not None else 7
                if bold and f < 8: f += 8
                attrs.append((f, bg if bg is not None else 0))
    text = "".join(out)
    k = text.find(want)
    if k >= 0:
        print(*attrs[k]); break
' "$1"
}

# _e2e_colour_is TEXT FG [BG]: whether TEXT shows in that foreground (and background); the
# colours found are left in _E2E_GOT.
_e2e_colour_is() {
  _E2E_GOT=$(e2e_colour "$1")
  [ "${_E2E_GOT%% *}" = "$2" ] || return 1
  [ $# -lt 3 ] || [ "${_E2E_GOT##* }" = "$3" ]
}

# e2e_expect_colour TEXT FG [BG]: fails unless TEXT shows in those colours now.
e2e_expect_colour() {
  _e2e_colour_is "$@" || e2e_fail "colour of '$1' is '$_E2E_GOT', expected $2${3:+ $3}"
}

# e2e_wait_colour TEXT FG [BG]: until TEXT shows in those colours (the screen may still be on its
# way); fails after E2E_TIMEOUT seconds.
e2e_wait_colour() {
  local end=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < end)); do
    _e2e_colour_is "$@" && return 0
    sleep 0.05
  done
  e2e_fail "colour of '$1' is '$_E2E_GOT', expected $2${3:+ $3}"
}

# e2e_write_sjis FILE: the UTF-8 lines on standard input, each ended by CR LF, in Shift-JIS.
e2e_write_sjis() {
  python3 -c '
import sys
lines = sys.stdin.read().split("\n")
if lines[-1] == "": lines.pop()
with open(sys.argv[1], "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
' "$1"
}

# e2e_write_resume DIR: the resume file "(__)｡zZ.｡zZ" in DIR as the program writes it, from the
# UTF-8 lines on standard input.
e2e_write_resume() { e2e_write_sjis "$1/(__)｡zZ.｡zZ"; }

# e2e_on_article N: until the viewer shows article N from its top (its header on row 2).
e2e_on_article() {
  local want end
  want=$(printf 'Message  #%4d' "$1")
  end=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < end)); do
    [[ "$(e2e_row 2)" == "$want"* ]] && return 0
    sleep 0.05
  done
  e2e_fail "row 2 is not the header of article $1"
}

# e2e_quit_reading: Q and Y at " 終了しますか？ " end the program, with status 0 and the terminal
# modes as they were.
e2e_quit_reading() {
  e2e_keys q
  e2e_wait " 終了しますか？ "
  e2e_keys y
  e2e_wait_exit
  [ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
  e2e_tty_intact
}

e2e_stop() {
  _tmux kill-server 2>/dev/null || true
  # A killed server leaves its socket behind.
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCK"
  rm -rf "$E2E_DIR"
}

e2e_pass() {
  e2e_stop
  echo "PASS: ${1:-$(basename "$0")}"
}
