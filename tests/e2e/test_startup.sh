#!/usr/bin/env bash
# Start-up and end in a real terminal: the banner, the usage text, the closing line, readable
# Japanese, the exit status, and an error that stays on the screen after the end.
. "$(dirname "$0")/lib.sh"
REVUVA=$1

# No arguments: banner, usage, closing line; status 255.
e2e_start 80 25 "$REVUVA"
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
screen=$(e2e_screen)
grep -qF "ＺＮＢ ログ・リーダー (for ＤＯＳ／Ｖ), Ver ４.７８" <<<"$screen" || e2e_fail "banner missing"
grep -qF "コマンド文法" <<<"$screen" || e2e_fail "usage text missing"
grep -qF -- "-ep エディターパス" <<<"$screen" || e2e_fail "usage text garbled"
[ "$E2E_RC" = 255 ] || e2e_fail "exit status $E2E_RC, expected 255"
e2e_tty_intact
e2e_stop

# A log that cannot be opened: the error stays readable after the start screen comes back.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_STDERR_TTY=1 e2e_start 80 25 "$REVUVA" /nonexistent/missing.log
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
# On the screen, after the closing line's screen came back: banner, the error, the closing line.
screen=$(e2e_screen)
grep -qF "/nonexistent/missing.log: No such file or directory" <<<"$screen" || e2e_fail "error not on the screen"
grep -qF "ＺＮＢ ログ・リーダー (for" <<<"$screen" || e2e_fail "banner missing"
[ "$E2E_RC" = 253 ] || e2e_fail "exit status $E2E_RC, expected 253"
e2e_tty_intact
e2e_stop

# Several logs, one of them missing in the middle (the logs are analysed at once): the same error
# and status, and the logs after it are not read.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
SAMPLES="$(dirname "$0")/../../samples"
E2E_STDERR_TTY=1 e2e_start 80 25 "$REVUVA" "$SAMPLES/znb-960502.log" "$SAMPLES/znb-960503.log" /nonexistent/gap.log "$SAMPLES/znb-960504.log" /nonexistent/after.log
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
screen=$(e2e_screen)
grep -qF "/nonexistent/gap.log: No such file or directory" <<<"$screen" || e2e_fail "error not on the screen"
grep -qF "after.log" <<<"$screen" && e2e_fail "a log after the missing one was reached"
[ "$E2E_RC" = 253 ] || e2e_fail "exit status $E2E_RC, expected 253"
e2e_tty_intact
e2e_stop

# Standard error sent to a file: what start-up reports is in it once, as written; only on the
# terminal, where the alternate screen took it away, is it shown a second time.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" "$SAMPLES/znb-960502.log" "$SAMPLES/znb-960502.log" /nonexistent/gap.log
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
[ "$E2E_RC" = 253 ] || e2e_fail "exit status $E2E_RC, expected 253"
[ "$(grep -c . "$E2E_DIR/stderr")" = 2 ] || e2e_fail "stderr holds: $(cat "$E2E_DIR/stderr")"
[ "$(grep -cF "/nonexistent/gap.log: No such file or directory" "$E2E_DIR/stderr")" = 1 ] ||
  e2e_fail "the error is not in the file once: $(cat "$E2E_DIR/stderr")"
[ "$(grep -cF "znb-960502.log : ｱｰﾃｨｸﾙ番号の重複 5 件" "$E2E_DIR/stderr")" = 1 ] ||
  e2e_fail "the summary is not in the file once: $(cat "$E2E_DIR/stderr")"
e2e_tty_intact
e2e_stop

# A terminal too small for the interface: it says why and ends cleanly.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_STDERR_TTY=1 e2e_start 60 20 "$REVUVA" "$(dirname "$0")/../../samples/znb-960502.log"
e2e_ended_saying "端末の大きさが 60桁×20行です" 254
e2e_stop

# The start-up progress: the duplicates of a log summed up (one log shown twice), with -v each of
# them listed; they stay readable on the screen after the end, and no stream of article numbers
# is left behind.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
cd "$SAMPLES"
E2E_STDERR_TTY=1 e2e_start 80 25 "$REVUVA" znb-960502.log -v znb-960502.log
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_wait "ＺＮＢ ログ・リーダー終了"
screen=$(e2e_screen)
grep -qF "znb-960502.log : ｱｰﾃｨｸﾙ番号の重複 5 件: 前のｱｰﾃｨｸﾙの内容を置換えました。" <<<"$screen" || e2e_fail "no summary of the duplicates"
grep -qF "znb-960502.log : 30 ｱｰﾃｨｸﾙ番号=118 が重複しています。" <<<"$screen" || e2e_fail "-v does not list the duplicates"
grep -aqE "(^| )0118 " <<<"$screen" && e2e_fail "article numbers left on the screen"
e2e_stop

# A year of logs: the start-up screen shows the last logs' lines as they go by, without every
# line of every log being sent for the terminal to scroll; each log's summary of duplicates is
# still shown after the end. The pane's output is recorded before the reader starts.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
YEAR=$(mktemp -d /tmp/revuva-year.XXXXXX)
trap 'rm -rf "$YEAR"' EXIT
for ((k = 0; k < 600; k++)); do cp "$SAMPLES/znb-960502.log" "$(printf '%s/call%03d.log' "$YEAR" "$k")"; done
cd "$YEAR"
E2E_STDERR_TTY=1 e2e_start 80 25 bash -c "while [ ! -e go ]; do sleep 0.05; done; exec $(printf '%q' "$REVUVA") call*.log"
_tmux pipe-pane -t e2e -o "cat >>$(printf '%q' "$YEAR/pane.out")"
touch go
e2e_wait "［ボード選択メニュー］" 60
e2e_quit_reading
e2e_wait "ＺＮＢ ログ・リーダー終了"
screen=$(e2e_screen)
grep -qF "call599.log : ｱｰﾃｨｸﾙ番号の重複 5 件: 前のｱｰﾃｨｸﾙの内容を置換えました。" <<<"$screen" ||
  e2e_fail "the last log's summary is not shown after the end"
summaries=$(grep -ac "ｱｰﾃｨｸﾙ番号の重複 5 件" pane.out)
[ "$summaries" -ge 600 ] || e2e_fail "$summaries summaries of 600 logs shown again after the end"
analysed=$(grep -ao "call[0-9]*.log : 解析中" pane.out | wc -l)
[ "$analysed" -ge 1 ] && [ "$analysed" -lt 600 ] || e2e_fail "$analysed lines of 600 logs sent while they were read"
e2e_pass
