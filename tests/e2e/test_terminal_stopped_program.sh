#!/usr/bin/env bash
# An outside program stopped with Ctrl+Z goes on at once, whether it stops its whole job (vim
# does) or itself alone (less does): the reader, which cannot take the terminal back from a
# stopped job, must not wait for ever.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-stopped.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir res
terminal_log call.log 2
# The editor stops as STOP_WHOM says (0: its job, $$: itself), then notes that it went on.
cat >editor <<'SH'
#!/bin/sh
case "$STOP_WHOM" in
  job) kill -STOP 0 ;;
  self) kill -STOP $$ ;;
esac
: >"$EDITOR_DIR/went-on"
SH
chmod +x editor

for whom in job self; do
  rm -f went-on
  E2E_ENV="EDITOR_DIR=$WORK STOP_WHOM=$whom" e2e_start 80 25 "$REVUVA" -ep"$WORK/editor" -rp"$WORK/res/" call.log
  e2e_wait "(0002) #21 木構造"
  e2e_keys Enter
  e2e_wait "［#21 木構造］"
  e2e_keys r
  e2e_wait "変更がないため削除しました"
  [ -e went-on ] || e2e_fail "the editor stopping its $whom did not go on"
  e2e_keys Space
  e2e_wait_gone "変更がないため削除しました"
  e2e_keys Escape
  e2e_wait "［ボード選択メニュー］"
  e2e_quit_reading
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done
e2e_pass
