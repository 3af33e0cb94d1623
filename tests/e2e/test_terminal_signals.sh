#!/usr/bin/env bash
# A hang-up or termination while an upload file is being made removes the file the user never
# accepted: at the title pane, and while the editor runs (the editor, a script whose shell does
# not exec it, ends with the reader).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-signals.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir res bin
terminal_log call.log 3
cat >bin/vi <<EDITOR
#!/bin/sh
echo \$\$ >$WORK/editor.pid
while :; do sleep 1; done
EDITOR
chmod +x bin/vi

ends_by() {  # SIGNAL: the reader gets it, ends with 128 + its number, the terminal intact
  local pid
  pid=$(e2e_reader_pid)
  [ -n "$pid" ] || e2e_fail "no reader process"
  kill -"$1" "$pid"
  e2e_wait_exit
  [ "$E2E_RC" = $((128 + $(kill -l "$1"))) ] || e2e_fail "exit status $E2E_RC after SIG$1"
  e2e_tty_intact
}

# --- at the title pane of a new article: the empty entry file goes ---
for sig in HUP TERM; do
  e2e_start 80 25 "$REVUVA" -rp"$WORK/res/" call.log
  e2e_wait "(0003) #21 木構造"
  e2e_keys w
  e2e_wait "タイトル："
  [ -f res/ent1.#21 ] || e2e_fail "no upload file while the title is asked: $(ls res)"
  ends_by $sig
  [ -z "$(ls res)" ] || e2e_fail "SIG$sig at the title pane left $(ls res)"
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done

# --- while the editor runs on a response: the editor ends too, the quote file goes ---
for sig in HUP TERM; do
  rm -f editor.pid
  E2E_ENV="PATH=$WORK/bin:$PATH" e2e_start 80 25 "$REVUVA" -rp"$WORK/res/" call.log
  e2e_wait "(0003) #21 木構造"
  e2e_keys Enter
  e2e_wait "［#21 木構造］"
  e2e_keys r
  end=$((SECONDS + E2E_TIMEOUT))
  while [ ! -s editor.pid ] && ((SECONDS < end)); do sleep 0.05; done
  [ -s editor.pid ] || e2e_fail "the editor did not start"
  editor=$(cat editor.pid)
  [ -n "$(ls res)" ] || e2e_fail "no response file while the editor runs"
  ends_by $sig
  sleep 0.2
  # Gone, or dead and waiting for a parent to reap it (its shell went with the reader).
  state=$(ps -o stat= -p "$editor" 2>/dev/null)
  [ -z "$state" ] || [[ "$state" == Z* ]] || e2e_fail "the editor is still running after SIG$sig ($state)"
  [ -z "$(ls res)" ] || e2e_fail "SIG$sig during the editor left $(ls res)"
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done
e2e_pass
