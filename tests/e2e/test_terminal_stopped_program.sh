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

# A job stopped in the user's own shell (started with !) is that shell's: the terminal stays with
# the program the shell runs next in the foreground.
# (standard error on the terminal: the shell prompts and tells of its jobs there)
printf '#!/bin/sh\nPS1="jobs> " exec bash --norc --noprofile -i\n' >usershell
chmod +x usershell
E2E_STDERR_TTY=1 E2E_ENV="SHELL=$WORK/usershell" e2e_start 80 25 "$REVUVA" call.log
e2e_wait "(0002) #21 木構造"
e2e_keys '!'
e2e_wait "Exit で REVUVA へ復帰します。"
e2e_wait "jobs>"
e2e_literal "sleep 300"
e2e_keys Enter
sleep 0.3
e2e_keys C-z
e2e_wait "Stopped"
e2e_literal "cat"
e2e_keys Enter
sleep 1  # several of the reader's looks at the job
e2e_literal "still the foreground"
e2e_keys Enter
sleep 0.5
# Typed, then given back by cat; a cat that lost the terminal would stop instead.
[ "$(e2e_screen | grep -c "still the foreground")" = 2 ] || e2e_fail "cat lost the terminal: $(e2e_screen)"
e2e_screen | grep -q "Stopped.*cat" && e2e_fail "cat was stopped: $(e2e_screen)"
e2e_keys C-d
sleep 0.3
e2e_literal "kill -KILL %1; wait"
e2e_keys Enter
sleep 0.5
e2e_literal "exit"
e2e_keys Enter
e2e_wait "(0002) #21 木構造"
e2e_quit_reading
e2e_pass
