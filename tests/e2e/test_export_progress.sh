#!/usr/bin/env bash
# The progress line of --export on a terminal is redrawn in place: its carriage return and
# clearing reach the terminal as such (not as visible stand-ins), it never wraps, and it is gone
# when the summary is written.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }

WORK=$(mktemp -d /tmp/revuva-export-progress.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
# Maildir writes a file a message: long enough for several redraws.
"$GENLOG" --seed 2 --size 20000000 >big.log

E2E_STDERR_TTY=1 E2E_TIMEOUT=120 e2e_start 80 25 "$REVUVA" --export maildir out big.log
seen=0
end=$((SECONDS + 120))
while ((SECONDS < end)) && [ ! -f "$E2E_DIR/rc" ]; do
  screen=$(e2e_screen)
  grep -qF "書き出し中" <<<"$screen" && seen=$((seen + 1))
  if grep -qF -e "␍" -e "␛" <<<"$screen"; then e2e_fail "the progress line's controls are shown as text"; fi
  # One row at most: redrawn in place, not a stream.
  [ "$(grep -cF "書き出し中" <<<"$screen")" -le 1 ] || e2e_fail "the progress line is not redrawn in place"
  sleep 0.05
done
e2e_wait_exit 5
[ "$E2E_RC" = 0 ] || e2e_fail "export status $E2E_RC"
((seen > 0)) || e2e_fail "no progress line was seen"
e2e_wait "書き出し完了: フォルダー"
screen=$(e2e_screen)
grep -qF "書き出し中" <<<"$screen" && e2e_fail "the progress line stayed after the summary"
[ "$(grep -n "書き出し完了" <<<"$screen" | cut -d: -f1)" = 1 ] || e2e_fail "the summary is not on the first row"
e2e_stop
echo "PASS"
