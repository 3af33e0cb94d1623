#!/bin/bash
# The console layer in a real terminal: every kind of cell in its own column, no control byte
# from a cell reaching the terminal, colours, keys as decoded, an outside program, a list scroll,
# and the terminal given back.
. "$(dirname "$0")/lib.sh"
PROG="$(dirname "$1")/e2eprog_render"
[ -x "$PROG" ] || { echo "FAIL: $PROG is missing" >&2; exit 1; }
KEYLOG="$E2E_DIR/keys.log"
OUT="$E2E_DIR/pane.out"
: >"$KEYLOG"

# The program starts on Enter, once everything it sends is being recorded.
e2e_start 80 25 bash -c 'read -r _; exec "$0" "$1" "$2"' "$PROG" "$KEYLOG" "stty -g >$E2E_DIR/stty.inside; echo OUTSIDE"
_tmux set-option -s extended-keys on
_tmux pipe-pane -o -t e2e "cat >>$OUT"
e2e_keys Enter
e2e_wait READY

check_col() {
  local got
  got=$(e2e_col "$1")
  [ "$got" = "$2" ] || e2e_fail "'$1' shows at column '$got', expected $2"
}
check_col "AB" 1
check_col "ｶﾀｶﾅ" 5
check_col "漢字" 10
check_col "┃" 16
check_col "┣━" 18
check_col "┗━" 20
check_col "┌┐└┘│─" 24
check_col "␛Z" 31
check_col "END" 34

# Colours: DOS 1 (blue) is ANSI 4, the top bit a bright background.
e2e_screen_e | grep -F "BLUE" | grep -qF $'\e[44m' || e2e_fail "blue background missing"
e2e_screen_e | grep -F "BRIGHTBG" | grep -qF $'\e[101m' || e2e_fail "bright red background missing"

# Keys, one at a time, each checked against the log of decoded BIOS words.
n=0
key() {
  local want=$1
  shift
  n=$((n + 1))
  "$@"
  local end=$((SECONDS + E2E_TIMEOUT))
  while (($(wc -l <"$KEYLOG") < n)); do
    ((SECONDS < end)) || e2e_fail "no key logged for: $*"
    sleep 0.05
  done
  local got
  got=$(sed -n "${n}p" "$KEYLOG")
  [ "$got" = "$want" ] || e2e_fail "key $*: got '$got', expected '$want'"
}
key "4800 0" e2e_keys Up
key "4800 1" e2e_keys S-Up
key "5000 1" e2e_keys S-Down
key "4B00 0" e2e_keys Left
key "4D00 1" e2e_keys S-Right
key "4900 0" e2e_keys PPage
key "5100 1" e2e_keys S-NPage
key "4700 0" e2e_keys Home
key "4F00 0" e2e_keys End
key "5200 0" e2e_keys IC
key "5300 0" e2e_keys DC
key "3B00 0" e2e_keys F1
key "4400 0" e2e_keys F10
key "000D 0" e2e_keys Enter
key "000D 1" e2e_keys S-Enter
key "000A 0" e2e_keys C-j
key "0008 0" e2e_keys BSpace
key "001B 0" e2e_keys Escape
key "008A 0" e2e_literal "漢"
n=$((n + 1)) # its trail byte is the next key
key "00B6 0" e2e_literal "ｶ"

# An outside program gets the terminal in its own modes, then the screen comes back whole.
key "0063 0" e2e_keys c
e2e_wait "RAN 0"
cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.inside" || e2e_fail "the outside program ran in raw mode"
e2e_wait_gone OUTSIDE
check_col "┣━" 18
check_col "END" 34

# A list scrolled by a line.
key "006C 0" e2e_keys l
e2e_wait "list line 19"
[ "$(e2e_row 8)" = "list line 02" ] || e2e_fail "row 8 after the scroll: $(e2e_row 8)"
[ "$(e2e_row 24)" = "list line 18" ] || e2e_fail "row 24 after the scroll: $(e2e_row 24)"

# A resize below 72 x 14 shows a notice on one line instead of a cut screen; grown again, the
# whole screen comes back.
_tmux resize-window -t e2e -x 60 -y 20
e2e_wait "端末が小さすぎます"
e2e_wait_gone "list line 19"
[ "$(e2e_screen | grep -c .)" = 1 ] || e2e_fail "the notice is not one line alone"
_tmux resize-window -t e2e -x 100 -y 30
e2e_wait "list line 19"
check_col "漢字" 10
check_col "END" 34

e2e_keys q
e2e_wait_exit
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
e2e_tty_intact
[ "$(_tmux display -p -t e2e '#{cursor_flag} #{alternate_on}')" = "1 0" ] || e2e_fail "cursor hidden or still on the alternate screen"
e2e_wait "render done"

# Nothing but our own CSI sequences and text reached the terminal while the program ran.
python3 - "$OUT" <<'PY' || e2e_fail "a control byte reached the terminal"
import sys
d = open(sys.argv[1], "rb").read()
start, end = d.find(b"\x1b[?1049h"), d.rfind(b"\x1b[?1049l")
assert start >= 0 and end > start, "alternate screen not entered and left"
body = d[start:end].replace(b"OUTSIDE\r\n", b"", 1)  # what the outside program printed
for i, b in enumerate(body):
    if b == 0x1b:
        assert body[i + 1:i + 2] == b"[", "ESC not starting a CSI sequence at %d: %r" % (i, body[i:i + 8])
    elif b < 0x20 or b == 0x7f:
        sys.exit("control byte %#x at %d: %r" % (b, i, body[max(0, i - 8):i + 8]))
text = body.decode("utf-8")
assert not any(0x80 <= ord(c) < 0xa0 for c in text), "C1 control sent"
PY
e2e_pass
