#!/usr/bin/env bash
# Keys that arrive together are all delivered in order; the mouse wheel and clicks; no mouse
# mode with --no-mouse or REVUVA_NO_MOUSE; the colour sequences for 16, 256 and 24-bit colours.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-keys.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
terminal_log call.log 30

open_tree() {
  e2e_wait "(0030) #21 木構造"
  e2e_keys Enter
  e2e_wait "［#21 木構造］"
  e2e_wait_colour "0001【" 15 7
}
quit_from_tree() {
  e2e_keys Escape
  e2e_wait "(0030) #21 木構造"
  e2e_quit_reading
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
}
# The screen with its colours, the clock left out.
snapshot() { e2e_screen_e | sed '1s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]//'; }

# --- ten Downs in one burst move the bar ten lines ---
e2e_start 80 25 "$REVUVA" call.log
open_tree
e2e_keys Down Down Down Down Down Down Down Down Down Down
e2e_wait_colour "0011【" 15 7
e2e_expect_colour "0010【" 15 0
quit_from_tree

# --- a burst of mixed keys ends on the same screen as the keys one by one ---
KEYS=(Down Down Down Enter Down Down Escape Down 8 Down)
e2e_start 80 25 "$REVUVA" call.log
open_tree
e2e_keys "${KEYS[@]}"
sleep 1.5
burst=$(snapshot)
quit_from_tree
e2e_start 80 25 "$REVUVA" call.log
open_tree
e2e_keys_apart "${KEYS[@]}"
sleep 1.5
apart=$(snapshot)
[ "$burst" = "$apart" ] || e2e_fail "the burst ended elsewhere: $(diff <(echo "$burst") <(echo "$apart") | head -5)"
quit_from_tree

# --- the wheel moves the bar three lines, a click moves it, a click on it opens the line ---
OUT=$E2E_DIR/pane.out
e2e_start 80 25 bash -c 'read -r _; exec "$0" "$@"' "$REVUVA" call.log
_tmux set-option -g mouse on
_tmux pipe-pane -o -t e2e "cat >>$OUT"
e2e_keys Enter
open_tree
grep -qF $'\e[?1000h\e[?1006h' "$OUT" || e2e_fail "no mouse mode asked for"
e2e_literal $'\e[<65;10;5M'
e2e_wait_colour "0004【" 15 7
e2e_literal $'\e[<64;10;5M\e[<64;10;5M'
e2e_wait_colour "0001【" 15 7
e2e_literal $'\e[<0;10;8M\e[<0;10;8m'
e2e_wait_colour "0007【" 15 7
e2e_literal $'\e[<0;10;2M\e[<0;10;2m'
e2e_wait_colour "0001【" 15 7
e2e_literal $'\e[<0;10;2M\e[<0;10;2m'
e2e_on_article 1
# The wheel in the viewer: three lines a turn.
e2e_literal $'\e[<65;10;5M\e[<65;10;5M'
e2e_wait "L1234567"
at=$(e2e_row 2)
[[ "$at" == L1234567* ]] || e2e_fail "two turns of the wheel did not scroll six lines: $at"
e2e_keys Escape
e2e_wait "［#21 木構造］"
e2e_keys Escape
e2e_wait "(0030) #21 木構造"
e2e_quit_reading
grep -qF $'\e[?1006l\e[?1000l' "$OUT" || e2e_fail "the mouse mode was not undone"
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# --- no mouse mode with --no-mouse, nor with REVUVA_NO_MOUSE ---
for how in option env; do
  OUT=$E2E_DIR/pane.out
  if [ $how = option ]; then
    e2e_start 80 25 bash -c 'read -r _; exec "$0" "$@"' "$REVUVA" --no-mouse call.log
  else
    E2E_ENV="REVUVA_NO_MOUSE=1" e2e_start 80 25 bash -c 'read -r _; exec "$0" "$@"' "$REVUVA" call.log
  fi
  _tmux pipe-pane -o -t e2e "cat >>$OUT"
  e2e_keys Enter
  open_tree
  e2e_literal $'\e[<65;10;5M'  # a report that comes anyway changes nothing it should not
  e2e_keys Escape
  e2e_wait "(0030) #21 木構造"
  e2e_quit_reading
  grep -q $'\e\\[?100[0-6]h' "$OUT" && e2e_fail "a mouse mode was asked for ($how)"
  grep -qF $'\e[>1u' "$OUT" || e2e_fail "nothing was recorded ($how)"
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done

# --- Ctrl+Enter is LF, as on the PC keyboard: a menu has no line bound to it, line input ends ---
e2e_start 80 25 "$REVUVA" call.log
_tmux set-option -s extended-keys on
e2e_wait "(0030) #21 木構造"
e2e_keys C-Enter
sleep 0.5
e2e_screen | grep -qF "［#21 木構造］" && e2e_fail "Ctrl+Enter opened the board as Enter does"
e2e_keys /
e2e_wait "検索語："
e2e_literal "話題"
e2e_keys C-Enter
e2e_wait "［検索結果］"
e2e_keys Escape
e2e_wait "(0030) #21 木構造"
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# --- colours: the bar (bright white on light grey) in each palette ---
check_palette() {  # ENV SEQUENCE ABSENT
  OUT=$E2E_DIR/pane.out
  E2E_ENV="$1" e2e_start 80 25 bash -c 'read -r _; exec "$0" "$@"' "$REVUVA" call.log
  _tmux pipe-pane -o -t e2e "cat >>$OUT"
  e2e_keys Enter
  e2e_wait "(0030) #21 木構造"
  sleep 0.3
  grep -qF "$2" "$OUT" || e2e_fail "no '${2:1}' with $1"
  grep -qF "$3" "$OUT" && e2e_fail "'${3:1}' sent with $1"
  e2e_quit_reading
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
}
check_palette "TERM=screen" $'\e[97;47m' $'38;5;'
check_palette "TERM=xterm-256color" $'\e[38;5;231;48;5;248m' $'\e[97;47m'
check_palette "TERM=xterm COLORTERM=truecolor" $'\e[38;2;255;255;255;48;2;170;170;170m' $'\e[97;47m'
e2e_pass
