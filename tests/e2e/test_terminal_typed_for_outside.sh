#!/usr/bin/env bash
# Keys typed in the same burst as the key that starts an outside program go to that program, as
# a quick typist means them: `!` then a command for the shell, R then vim's own keys. The reader
# must neither swallow them (the program would wait for keys already typed) nor act on them
# itself once the program has ended.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")
command -v vim >/dev/null || { echo "FAIL: vim is needed"; exit 1; }

WORK=$(mktemp -d /tmp/revuva-typed.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir res
terminal_log call.log 3

# The shell: `!` and a whole command line with its Enter, then exit, in one burst. The command's
# letters would be the board menu's commands (C clears the read flags, W writes an article).
printf '#!/bin/sh\nPS1="typed> " exec bash --norc --noprofile -i\n' >usershell
chmod +x usershell
E2E_STDERR_TTY=1 E2E_ENV="SHELL=$WORK/usershell HOME=$WORK" e2e_start 80 25 "$REVUVA" -rp"$WORK/res/" call.log
e2e_wait "(0003) #21 木構造"
e2e_keys '!' "echo Came-$((6 * 7)) >$WORK/shell-ran; exit" Enter
for _ in $(seq 50); do
  [ -e shell-ran ] && break
  sleep 0.1
done
[ "$(cat shell-ran 2>/dev/null)" = Came-42 ] || e2e_fail "the shell did not get the line typed with !: $(e2e_screen)"
e2e_wait "(0003) #21 木構造"
sleep 0.5
# Nothing of the line reached the reader: no question, no pane, the board still unread.
e2e_screen | grep -q "┌" && e2e_fail "the reader acted on keys meant for the shell: $(e2e_screen)"
e2e_wait_colour "(0003) #21 木構造" 15 7
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# vim: R and vim's keys to leave it, in one burst. vim leaves the response file untouched, so
# the reader says it removed it.
E2E_ENV="HOME=$WORK" e2e_start 80 25 "$REVUVA" -epvim -rp"$WORK/res/" call.log
e2e_wait "(0003) #21 木構造"
e2e_keys Enter
e2e_wait "［#21 木構造］"
e2e_keys r ':qa!' Enter
e2e_wait "変更がないため削除しました"
e2e_keys Space
e2e_wait_gone "変更がないため削除しました"
e2e_wait "［#21 木構造］"
[ -z "$(ls res)" ] || e2e_fail "the response file stayed: $(ls res)"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_pass
