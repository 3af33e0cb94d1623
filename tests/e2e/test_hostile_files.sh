#!/usr/bin/env bash
# Special files never hold the reader: a pipe given as a log ends the start with its report at
# once, a pipe named revuva.sav or revuva.lst gives S and P their error pane and the reader goes
# on; a signal while X writes the resume file leaves no temporary file behind.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/revuva-hostile-files.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$SRC/tests/fixtures/output_session.log" "$WORK/session.log"
cd "$WORK"
mkfifo pipe.log

# 1. A pipe as a log, with no writer: the listing and the start both end at once with the report
# (the guard only keeps a hang from holding the suite).
start=$SECONDS
timeout 10 "$REVUVA" --list pipe.log >out.txt 2>err.txt
rc=$?
[ "$rc" != 124 ] || e2e_fail "--list waited on a pipe"
[ "$rc" != 0 ] || e2e_fail "--list of a pipe ended with status 0"
grep -qF "pipe.log: Illegal seek" err.txt || e2e_fail "--list on a pipe said: $(cat err.txt)"
echo "a pipe as a log: --list ended with status $rc after $((SECONDS - start)) s"
e2e_start 80 25 "$REVUVA" session.log pipe.log
e2e_wait_exit 5
[ "$E2E_RC" != 0 ] || e2e_fail "a start on a pipe ended with status 0"
e2e_stderr | grep -qF "pipe.log: Illegal seek" || e2e_fail "stderr: $(e2e_stderr)"
e2e_tty_intact
e2e_stop

# 2. S and P on pipes: a pane that names the file, and the reader goes on.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
mkdir res
mkfifo revuva.sav res/revuva.lst
E2E_ENV="RES_PATH=./res" e2e_start 80 25 "$REVUVA" session.log
e2e_wait "(0003) #05 ソフトウェア"
e2e_keys Enter
e2e_wait "［#05 ソフトウェア］"
e2e_keys Enter
e2e_on_article 122
e2e_keys s
e2e_wait " 保 存 す る "
e2e_keys y
e2e_wait "revuva.sav : No such device or address" 3
e2e_keys Space
e2e_wait_gone "No such device or address"
e2e_keys p
e2e_wait " 印 刷 す る "
e2e_keys y
e2e_wait "res/revuva.lst : No such device or address" 3
e2e_keys Space
e2e_wait_gone "No such device or address"
e2e_on_article 122
e2e_keys Escape
e2e_wait "［#05 ソフトウェア］"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
[ -p revuva.sav ] && [ -p res/revuva.lst ] || e2e_fail "the pipes were replaced"
e2e_stop

# 3. SIGTERM while X writes the resume file. The file's fsync is held for a few seconds (strace
# delays the call), so the signal surely falls while the temporary file is there.
if command -v strace >/dev/null; then
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
  e2e_start 80 25 bash -c "echo \$\$ >tracer.pid; exec strace -o /dev/null -e trace=fsync \
    -e inject=fsync:delay_enter=3000000 $(printf '%q' "$REVUVA") session.log"
  e2e_wait "［ボード選択メニュー］"
  e2e_keys x
  e2e_wait " 実      行 "
  e2e_keys y
  end=$((SECONDS + 10))
  while ! ls ./*zZ.*zZ.* >/dev/null 2>&1; do
    ((SECONDS < end)) || e2e_fail "X made no temporary file"
    sleep 0.05
  done
  pid=$(pgrep -P "$(cat tracer.pid)") || e2e_fail "no reader running"  # the tracer's child
  kill -TERM "$pid"
  e2e_wait_exit
  [ "$E2E_RC" = 143 ] || e2e_fail "status $E2E_RC after SIGTERM"
  e2e_tty_intact
  leftover=$(ls -A | grep -v -e '^session.log$' -e '^pipe.log$' -e '^res$' -e '^revuva.sav$' -e '^out.txt$' -e '^err.txt$' \
    -e '^tracer.pid$' || true)
  [ -z "$leftover" ] || e2e_fail "left behind: $leftover"
  e2e_stop
else
  echo "strace not found: the signal during X is not tried"
fi
e2e_pass
