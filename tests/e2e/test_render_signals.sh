#!/bin/bash
# The terminal is given back exactly when the full-screen interface is ended by a signal:
# the modes (stty -g), the cursor, the main screen; the exit status is 128 + the signal.
if [ -z "${RENDER_SIGNAL:-}" ]; then
  for s in TERM HUP INT QUIT SEGV; do
    RENDER_SIGNAL=$s bash "$0" "$@" || exit 1
  done
  exit 0
fi
. "$(dirname "$0")/lib.sh"
PROG="$(dirname "$1")/e2eprog_render"
[ -x "$PROG" ] || { echo "FAIL: $PROG is missing" >&2; exit 1; }

e2e_start 80 25 bash -c 'ulimit -c 0; exec "$0"' "$PROG"
e2e_wait READY
case $RENDER_SIGNAL in
  INT) e2e_keys C-c ;;
  QUIT) e2e_keys 'C-\' ;;
  *)
    pid=$(pgrep -P "$(e2e_pid)" | head -1)
    [ -n "$pid" ] || e2e_fail "no program process"
    kill -"$RENDER_SIGNAL" "$pid"
    ;;
esac
e2e_wait_exit
want=$((128 + $(kill -l "$RENDER_SIGNAL")))
if [ "$RENDER_SIGNAL" = SEGV ]; then
  # A crash ends as the crash would (a sanitizer build reports it and exits 1): only not 0.
  [ "$E2E_RC" != 0 ] || e2e_fail "SIGSEGV: exit status 0"
else
  [ "$E2E_RC" = "$want" ] || e2e_fail "SIG$RENDER_SIGNAL: exit status $E2E_RC, expected $want"
fi
e2e_tty_intact
[ "$(_tmux display -p -t e2e '#{cursor_flag} #{alternate_on}')" = "1 0" ] || e2e_fail "SIG$RENDER_SIGNAL: cursor hidden or still on the alternate screen"
e2e_wait "__E2E_DONE__"
e2e_pass "test_render_signals SIG$RENDER_SIGNAL"
