#!/usr/bin/env bash
# What the member sees, and what is left on disk, when writing fails: with a full disk (a
# file-size limit of 0) R, P, S and X each show the file concerned and leave no file, P sets no
# print mark and the end offers no print run; with every response name taken R says so and runs
# no editor; a quick edit of the same size counts as saved, even with the same time stamp; with
# the log gone R, S and P name the log and make nothing; a path too long for the pane keeps the
# reason it failed. The reader stays usable and ends with the terminal intact.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-output-failures.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# Board #05: 122, answered by 123, answered by 124; board #07: 1, answered by 2.
cp "$SRC/tests/fixtures/output_session.log" "$WORK/session.log"
cd "$WORK"
mkdir res
ARGS=$WORK/editor-args
CONTROL=$WORK/editor-control
strerror() { python3 -c 'import os, sys; print(os.strerror(int(sys.argv[1])))' "$1"; }
EFBIG_TEXT=$(strerror 27)
ENOENT_TEXT=$(strerror 2)
res_files() { (cd res && ls -A); }
new_run() { E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX); }

# pane_then_back TEXT N: the error pane shows TEXT; a key closes it and the viewer shows N again.
pane_then_back() {
  e2e_wait "$1"
  e2e_wait "何かキーを押して下さい"
  e2e_keys_apart Space
  e2e_wait_gone "何かキーを押して下さい"
  e2e_on_article "$2"
}

open_122() {
  e2e_wait "(0003) #05 ソフトウェア"
  e2e_keys_apart Enter
  e2e_wait "［#05 ソフトウェア］"
  e2e_keys_apart Enter
  e2e_on_article 122
}

# --- 1. A full disk: nothing can be written anywhere ---
env_common="EDITOR=$SRC/tests/e2e/bin/fake-editor FAKE_EDITOR_LOG=$ARGS FAKE_EDITOR_CONTROL=$CONTROL RES_PATH=./res"
E2E_ENV=$env_common e2e_start 80 25 bash -c 'ulimit -f 0; exec "$0" "$@"' "$REVUVA" session.log
open_122

e2e_keys_apart r
pane_then_back "./res/0122_1.#05 : $EFBIG_TEXT" 122
[ -z "$(res_files)" ] || e2e_fail "R left: $(res_files)"
[ ! -s "$ARGS" ] || e2e_fail "the editor ran on a file that could not be written"

e2e_keys_apart p
e2e_wait " 印 刷 す る "
e2e_keys_apart y
pane_then_back "./res/revuva.lst : $EFBIG_TEXT" 122
[ -z "$(res_files)" ] || e2e_fail "P left: $(res_files)"
[[ "$(e2e_row 1)" == *" 未印刷 "* ]] || e2e_fail "marked printed after a failed P: $(e2e_row 1)"

e2e_keys_apart s
e2e_wait " 保 存 す る "
e2e_keys_apart y
pane_then_back "./revuva.sav : $EFBIG_TEXT" 122
[ ! -e revuva.sav ] || e2e_fail "S left an empty save file"

e2e_keys_apart x
e2e_wait " レジューム処理 "
e2e_keys_apart y
pane_then_back "(__)｡zZ.｡zZ : $EFBIG_TEXT" 122
[ -z "$(ls -A | grep -F '(__)')" ] || e2e_fail "X left: $(ls -A | grep -F '(__)')"

# No article went on the list: leaving offers no print run, only the question.
e2e_keys_apart Escape
e2e_wait "［#05 ソフトウェア］"
e2e_keys_apart Escape
e2e_wait "［ボード選択メニュー］"
e2e_keys_apart q
e2e_wait " 終了しますか？ "
e2e_screen | grep -qF "印刷選択処理メニュー" && e2e_fail "print run offered for a list that was never written"
e2e_keys_apart y
e2e_wait_exit
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
e2e_tty_intact
e2e_stop

# --- 2. Every response name taken, a quick same-size edit, a log that disappeared ---
new_run
for n in $(seq 1 999); do : >"res/0122_$n.#05"; done
E2E_ENV=$env_common e2e_start 80 25 "$REVUVA" session.log
open_122
e2e_keys_apart r
pane_then_back "0122_999.#05 : 空き番号がありません" 122
[ "$(res_files | wc -l)" = 999 ] || e2e_fail "R with every name taken: $(res_files | wc -l) files"
[ -z "$(find res -type f -size +0c)" ] || e2e_fail "a taken name was written over"
[ ! -s "$ARGS" ] || e2e_fail "the editor ran with no name free"
rm -f res/*

# The editor rewrites the file at the same size within the same second: that is a save.
printf 'FAKE_EDITOR_MODE=samesize\n' >"$CONTROL"
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait_gone " レスポンスファイル "
e2e_on_article 122
[ "$(res_files)" = "0122_1.#05" ] || e2e_fail "the same-size edit was not kept: $(res_files)"
grep -q '^x*$' res/0122_1.#05 || e2e_fail "the kept file is not what the editor wrote"
rm -f res/*
# The same, with the very time stamp put back (a clock too coarse to see it): still a save.
printf 'FAKE_EDITOR_MODE=samestamp\n' >"$CONTROL"
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait_gone " レスポンスファイル "
e2e_on_article 122
[ "$(res_files)" = "0122_1.#05" ] || e2e_fail "the same-stamp edit was not kept: $(res_files)"
rm -f res/*
printf 'FAKE_EDITOR_MODE=append\n' >"$CONTROL"

# The log is moved away while it is being read.
mv session.log moved.log
e2e_keys_apart r
pane_then_back "session.log : $ENOENT_TEXT" 122
e2e_keys_apart s
e2e_wait " 保 存 す る "
e2e_keys_apart y
pane_then_back "session.log : $ENOENT_TEXT" 122
e2e_keys_apart p
e2e_wait " 印 刷 す る "
e2e_keys_apart y
pane_then_back "session.log : $ENOENT_TEXT" 122
[ -z "$(res_files)" ] || e2e_fail "with the log gone: $(res_files)"
[ ! -e revuva.sav ] || e2e_fail "with the log gone S left a save file"
[[ "$(e2e_row 1)" == *" 未印刷 "* ]] || e2e_fail "marked printed with the log gone: $(e2e_row 1)"
mv moved.log session.log

e2e_keys_apart Escape
e2e_wait "［#05 ソフトウェア］"
e2e_keys_apart Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_stop

# --- 3. A response directory deep enough that "path : why" outgrows the pane ---
# The pane gives up the start of the path, never the end of why it failed.
new_run
: >"$ARGS"
DEEP=$WORK/home/taro/documents/znb/upload/not/made/yet/
E2E_ENV="EDITOR=$SRC/tests/e2e/bin/fake-editor FAKE_EDITOR_LOG=$ARGS RES_PATH=$DEEP" \
  e2e_start 80 25 "$REVUVA" session.log
open_122
e2e_keys_apart r
pane_then_back "...d/not/made/yet/0122_1.#05 : $ENOENT_TEXT" 122
[ ! -s "$ARGS" ] || e2e_fail "the editor ran on a file that could not be made"
e2e_keys_apart Escape
e2e_wait "［#05 ソフトウェア］"
e2e_keys_apart Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_pass
