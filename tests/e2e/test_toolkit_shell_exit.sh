#!/usr/bin/env bash
# Leaving the '!' shell with `exit` after a command that was not found (the shell passes 127 on)
# comes straight back to the screen: the shell did start, so no "cannot start" pane.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)

cd "$SRC"
E2E_ENV="SHELL=/bin/sh" e2e_start 80 25 "$REVUVA" samples/znb-960502.log
e2e_wait "ボード選択メニュー"
e2e_keys '!'
e2e_wait "Exit で REVUVA へ復帰します。"
sleep 0.3
e2e_literal "no_such_command_here"
e2e_keys Enter
sleep 0.3
e2e_literal "exit"
e2e_keys Enter
e2e_wait "ボード選択メニュー"
sleep 0.5
e2e_screen | grep -q "起動が出来ません" && e2e_fail "a shell that ran was reported as not started"
e2e_quit_reading
e2e_pass
