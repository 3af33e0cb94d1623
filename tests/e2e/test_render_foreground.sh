#!/usr/bin/env bash
# An outside program that takes the terminal's foreground and ends without handing it back (an
# interactive shell killed while it ran) does not end the reader: it takes the terminal back and
# goes on reading keys.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)

GRAB='import os, signal
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.setpgid(0, 0)
os.tcsetpgrp(0, os.getpgrp())'
cd "$SRC"
e2e_start 80 25 "$REVUVA" "-bcpython3 -c '$GRAB'" samples/znb-960502.log
e2e_wait "ボード選択メニュー"
e2e_keys Home
sleep 1
e2e_wait "ボード選択メニュー"
e2e_keys Down
sleep 0.3
e2e_quit_reading
e2e_pass
