#!/usr/bin/env bash
# The screen toolkit in a real terminal (a full-screen menu of 1,000 lines run by the toolkit's
# own driver): the clock ticking on row 1, a help pane that leaves the screen as it was, the
# shell and back, the boss key with a boss file (and with a directory for one), the star shutter
# and the key that stops it, and an idle reader using no CPU.
. "$(dirname "$0")/lib.sh"
PROG="$(dirname "$1")/e2eprog_toolkit"
[ -x "$PROG" ] || { echo "FAIL: $PROG is missing" >&2; exit 1; }
TITLE="ツールキット試験メニュー"

fresh() { E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX); }

# The screen with colours, the clock (last 8 columns of row 1) left out.
screen_noclock() {
  e2e_screen_e | sed '1s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]//'
}

clock_text() { e2e_row 1 | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2} *$' | tr -d ' '; }

# A key that moves the bar, then until the bar shows on screen row ROW (keys typed while the
# reader is busy are dropped by the key wait, as on the host's own machines, so one at a time).
bar_on() {
  local row=$1 end=$((SECONDS + E2E_TIMEOUT))
  until e2e_screen_e | sed -n "${row}p" | grep -qF $'\e[47m'; do
    ((SECONDS < end)) || e2e_fail "the bar did not reach row $row"
    sleep 0.05
  done
}
move() {
  e2e_keys "$1"
  bar_on "$2"
}

# Ends the menu and checks what it gave.
finish() {
  local want=$1 end=$((SECONDS + E2E_TIMEOUT))
  e2e_keys Escape
  while [ ! -f "$E2E_DIR/rc" ]; do
    ((SECONDS < end)) || e2e_fail "the menu did not end"
    sleep 0.2
    [ -f "$E2E_DIR/rc" ] || e2e_keys Escape  # a shutter may have taken the first one
  done
  e2e_wait_exit
  e2e_wait "$want"
  e2e_tty_intact
}

# --- the clock: on row 1, ending in the last column, the local time, ticking ---
e2e_start 80 25 "$PROG" --pidfile "$E2E_DIR/pid"
e2e_wait "$TITLE"
move Down 3
move Down 4
first=$(clock_text)
[[ $first =~ ^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] || e2e_fail "no clock at the end of row 1: '$(e2e_row 1)'"
row1=$(e2e_row 1)
[ "${row1: -8}" = "$first" ] || e2e_fail "the clock does not end in the last column: '$row1'"
now=$(date +%s)
shown=$(date -d "$(date +%F) $first" +%s)
diff=$((now - shown))
((diff >= -2 && diff <= 2)) || e2e_fail "the clock shows $first, the time is $(date +%T)"
end=$((SECONDS + 5))
while [ "$(clock_text)" = "$first" ]; do
  ((SECONDS < end)) || e2e_fail "the clock does not tick"
  sleep 0.1
done
e2e_screen_e | sed -n 1p | grep -qF $'\e[30m\e[46m' || e2e_fail "the clock row is not black on cyan"

# --- an idle reader: CPU time over 10 seconds near zero (once a second it draws the clock) ---
pid=$(cat "$E2E_DIR/pid")
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
t0=$(ticks)
sleep 10  # the measured idle stretch itself, not a wait for the screen
t1=$(ticks)
used=$((t1 - t0))
hz=$(getconf CLK_TCK)
echo "idle CPU over 10 s: $used ticks of 1/$hz s"
((used * 100 <= hz * 10)) || e2e_fail "idle menu used $used ticks of CPU in 10 s"

# --- help: opened and closed, the screen exactly as before (text and colours) ---
before=$(screen_noclock)
e2e_keys '?'
e2e_wait "何かキーを押して下さい"
e2e_wait "ヘルプ (ＤＯＳ／Ｖ,Ver４.７８)"
e2e_wait "行入力の試験"
e2e_keys x
e2e_wait_gone "何かキーを押して下さい"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen changed after the help pane"
# The help of help on top of the help, each closing back to the one below.
e2e_keys End
e2e_wait "行入力の試験"
inhelp=$(screen_noclock)
e2e_keys '?'
e2e_wait "ボスが来た！"
e2e_wait "MIT"
e2e_keys Enter
e2e_wait_gone "ボスが来た！"
[ "$(screen_noclock)" = "$inhelp" ] || e2e_fail "the help pane changed under the help of help"
e2e_keys Enter
e2e_wait_gone "何かキーを押して下さい"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen changed after two help panes"
finish "menu 2 key 001B size 80x25"
e2e_stop

# --- the shell: '!' opens it, exit comes back to the same screen; a resize is taken ---
# (The shell's prompt goes to stderr, which the test harness keeps in a file; its output is
# on the terminal.)
in_shell() {
  local marker=$1 end=$((SECONDS + E2E_TIMEOUT))
  e2e_wait "Exit で REVUVA へ復帰します。"
  until e2e_screen | grep -qF "$marker-done"; do
    ((SECONDS < end)) || e2e_fail "the shell did not answer"
    e2e_literal "echo $marker-done"
    e2e_keys Enter
    sleep 0.5
  done
}
fresh
E2E_ENV="SHELL=/bin/sh" e2e_start 80 25 "$PROG"
e2e_wait "$TITLE"
move NPage 25
move PPage 2
move Down 3
before=$(screen_noclock)
e2e_keys '!'
in_shell first
e2e_literal "exit"
e2e_keys Enter
e2e_wait "$TITLE"
e2e_wait_gone "first-done"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the shell"
move Down 4
e2e_keys '!'
in_shell second
_tmux resize-window -t e2e -x 100 -y 30
e2e_literal "exit"
e2e_keys Enter
e2e_wait "$TITLE"
finish "menu 2 key 001B size 100x30"
e2e_stop

# --- the boss key with a boss file: shown unchanged, back after a key ---
# boss_key FILE: the menu with FILE for the boss file, the bar moved, the screen kept in
# $before, then Home.
boss_key() {
  e2e_start 80 25 "$PROG" --boss-file "$1"
  e2e_wait "$TITLE"
  move Down 3
  before=$(screen_noclock)
  e2e_keys Home
}
fresh
# A boss file is text of the reader's world: Shift-JIS, as its logs.
printf '100%% done %%s %%d\nボスファイルの二行目\nthird line\n' | iconv -f UTF-8 -t CP932 >"$E2E_DIR/boss.txt"
boss_key "$E2E_DIR/boss.txt"
e2e_wait "100% done %s %d"
e2e_wait "ボスファイルの二行目"
e2e_screen | grep -qF "$TITLE" && e2e_fail "the menu still shows under the boss file"
[ "$(e2e_row 1)" = "100% done %s %d" ] || e2e_fail "boss file not from the top left: '$(e2e_row 1)'"
e2e_keys q  # any key; it is not passed on to the menu
e2e_wait "$TITLE"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the boss screen"
finish "menu 1 key 001B size 80x25"
e2e_stop

# A boss file that opens but cannot be read (a directory) says so in a pane; a key closes it
# and the menu is back, with no empty boss screen waiting for another key.
fresh
boss_key "$E2E_DIR"
e2e_wait "$E2E_DIR : Is a directory"
e2e_keys q
e2e_wait_gone "Is a directory"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the boss screen"
finish "menu 1 key 001B size 80x25"
e2e_stop

# --- an error pane, a question and a line input field over the menu ---
fresh
e2e_start 80 25 "$PROG"
e2e_wait "$TITLE"
move Down 3
before=$(screen_noclock)
before_text=$(e2e_screen)
e2e_keys e
e2e_wait "テスト用のエラーです"
[ "$(e2e_col "何かキーを押して下さい")" = 29 ] || e2e_fail "pane prompt not at column 29"
e2e_row 10 | grep -qF "┌──" || e2e_fail "pane frame missing: '$(e2e_row 10)'"
e2e_keys Escape  # closes the pane only
e2e_wait_gone "テスト用のエラーです"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the error pane"
e2e_keys y
e2e_wait "試験の質問ですか？"
e2e_wait "ヘルプ：Help(End)"
# The pane's right edge cuts characters of the lines under it: a blank stands for the half that
# is left, then the line goes on as it was.
for r in 10 11 12 13; do
  right=$(e2e_row "$r" | sed 's/.*[┐│┘]//')
  line=$(sed -n "${r}p" <<<"$before_text")
  [ "${right:0:1}" = " " ] || e2e_fail "half a character right of the pane on row $r: '$right'"
  rest=${right# }
  [ -n "$rest" ] && [[ "$line" == *"$rest" ]] || e2e_fail "row $r right of the pane: '$right' (line '$line')"
done
move Down 12  # the bar moves to the no line, nothing is answered yet
e2e_keys Enter
e2e_wait_gone "試験の質問ですか？"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the question"
e2e_keys v
e2e_wait "タイトル：初期値"
e2e_keys BSpace  # one double-byte character
e2e_wait_gone "初期値"
e2e_wait "タイトル：初期"
e2e_literal "漢字ok"
e2e_wait "タイトル：初期漢字ok"
e2e_keys Enter
e2e_wait_gone "タイトル："
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the field"
finish "menu 1 key 001B size 80x25"
out=$(e2e_screen)
grep -qF "question 0" <<<"$out" || e2e_fail "the no line did not answer no"
grep -qF "field 10 初期漢字ok" <<<"$out" || e2e_fail "the field did not give the edited text"
e2e_stop

# --- the star shutter after the idle time: a key stops it and does nothing else ---
fresh
e2e_start 80 25 "$PROG" --shutter 3
e2e_wait "$TITLE"
before=$(screen_noclock)
e2e_wait_gone "$TITLE" 10
e2e_wait "･" 10
e2e_keys q  # would end the menu if it reached it
e2e_wait "$TITLE"
[ "$(screen_noclock)" = "$before" ] || e2e_fail "the screen is not as before the shutter"
finish "menu 0 key 001B size 80x25"
e2e_pass
