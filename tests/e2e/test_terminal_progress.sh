#!/usr/bin/env bash
# The progress pane of S reaches the terminal while the save runs, not only at the next key
# wait (when it is gone again): on a log of 30 MB, with the reader given a tenth of the time,
# the save takes long enough to be seen.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }

WORK=$(mktemp -d /tmp/revuva-progress.XXXXXX)
THROTTLE=""
trap '[ -n "$THROTTLE" ] && kill "$THROTTLE" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir save
"$GENLOG" --seed 1 --size 30000000 >big.log

E2E_TIMEOUT=60 e2e_start 80 25 "$REVUVA" -sp"$WORK/save/" big.log
e2e_wait "ボード選択メニュー" 60
e2e_keys Enter
e2e_wait "［《 電子メール 》］"
e2e_keys Enter
e2e_wait " 未読 "
PID=$(pgrep -P "$(e2e_pid)" | head -1)
[ -n "$PID" ] || e2e_fail "no reader process"
e2e_keys s
e2e_wait " 保 存 処 理 "
(while kill -STOP "$PID" 2>/dev/null; do sleep 0.09; kill -CONT "$PID"; sleep 0.01; done) &
THROTTLE=$!
e2e_keys y
# The pane, then its article number changing, while the question's rows are not back yet.
end=$((SECONDS + 30))
seen=0
numbers=""
while ((SECONDS < end)); do
  screen=$(e2e_screen)
  if grep -qF "処理ボード名" <<<"$screen"; then
    seen=1
    n=$(grep -oE "アーティクル番号：[0-9]+" <<<"$screen")
    [ -n "$n" ] && [[ "$numbers" != *"$n"* ]] && numbers+="$n "
    [ "$(wc -w <<<"$numbers")" -ge 2 ] && break
  elif ((seen)); then
    break
  fi
  sleep 0.02
done
kill "$THROTTLE"
wait "$THROTTLE" 2>/dev/null
THROTTLE=""
kill -CONT "$PID"
((seen)) || e2e_fail "the progress pane never showed"
[ "$(wc -w <<<"$numbers")" -ge 2 ] || e2e_fail "the article number did not move on the pane: $numbers"
e2e_wait_gone "処理ボード名" 60
# The save says what it did; a key closes that pane.
e2e_wait "件保存しました"
e2e_keys Space
e2e_wait_gone "件保存しました"
[ -s save/revuva.sav ] || e2e_fail "nothing was saved"
e2e_keys Escape
e2e_wait "［《 電子メール 》］"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass
