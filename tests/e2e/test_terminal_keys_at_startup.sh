#!/usr/bin/env bash
# Keys typed while the logs are still being analysed wait for the board menu, as typed: they are
# not echoed over the start-up's lines, and Enter is still Enter (not the LF the terminal driver
# makes of it for a line). The analysis is pinned to one CPU on some 160 MB of logs so that the
# keys come while it runs; should they come after it, the menu takes them all the same.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }

WORK=$(mktemp -d /tmp/revuva-startkeys.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
for k in 0 1 2 3; do "$GENLOG" --world 1 --short --log $k --size 40000000 >"call$k.log"; done

E2E_TIMEOUT=60 e2e_start 80 25 taskset -c 0 "$REVUVA" call0.log call1.log call2.log call3.log
e2e_wait "解析中"
# The bar starts on the mail board: two Downs reach the first numbered board, Enter opens it.
e2e_keys Down Down Enter
e2e_screen | grep -qF '^[' && e2e_fail "keys were echoed over the start-up: $(e2e_screen)"
e2e_wait "［#01 お知らせ］" 60
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass
