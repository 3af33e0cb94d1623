#!/usr/bin/env bash
# The resume file with the real binary: X in the viewer writes it (the time, the board and the
# article, a block per board, "123,0005" lines, CR LF, read-only) and ends the program; the next
# start prints the restore messages, reopens that board and article with their flags, and removes
# the file; with -ns it says -ns is off; a malformed file is kept and the reader starts; an empty
# file ends the program with its message and the terminal intact.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-resume.XXXXXX)
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
# Board #05: 122, answered by 123, answered by 124; board #07: 1, answered by 2.
cp "$SRC/tests/fixtures/output_session.log" "$WORK/session.log"
cd "$WORK"
RESUME=$(printf '(__)\uff61zZ.\uff61zZ')

# The resume file as UTF-8 lines without their CR LF; fails when a line lacks its CR.
resume_lines() {
  python3 - "$RESUME" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\r\n"), "no CR LF at the end"
lines = data[:-2].split(b"\r\n")
assert all(b"\n" not in l and b"\r" not in l for l in lines), "a line without CR LF"
print("\n".join(l.decode("cp932") for l in lines))
PY
}

new_run() { E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX); }

# start_recorded ARGS...: the program starts only once everything the pane shows is recorded,
# so that the lines printed before the full-screen interface can be checked afterwards.
start_recorded() {
  rm -f go pane.out
  local cmd="while [ ! -e go ]; do sleep 0.05; done; exec"
  local a
  for a in "$REVUVA" "$@"; do cmd+=" $(printf '%q' "$a")"; done
  e2e_start 80 25 bash -c "$cmd"
  _tmux pipe-pane -t e2e -o "cat >>$(printf '%q' "$WORK/pane.out")"
  touch go
}

recorded_has() {
  local end=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < end)); do
    grep -qF -- "$1" pane.out 2>/dev/null && return 0
    sleep 0.05
  done
  e2e_fail "the start did not print: $1"
}

# end_with_x: X and Y at the resume question; the program ends with status 0 and the terminal
# as it was.
end_with_x() {
  e2e_keys x
  e2e_wait " レジューム処理 "
  e2e_wait " 実      行 "
  e2e_keys y
  e2e_wait_exit
  [ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC after X"
  e2e_tty_intact
  e2e_stop
}

quit_reading() {
  e2e_quit_reading
  e2e_stop
}

# 1. X in the viewer on 123, marked.
e2e_start 80 25 "$REVUVA" session.log
e2e_wait "(0003) #05 ソフトウェア"
e2e_keys Enter
e2e_wait "［#05 ソフトウェア］"
e2e_keys Enter
e2e_on_article 122
e2e_keys 9
e2e_on_article 123
e2e_keys m
e2e_wait " Mark "
end_with_x
[ -f "$RESUME" ] || e2e_fail "no resume file"
[ "$(stat -c %a "$RESUME")" = 444 ] || e2e_fail "resume file mode $(stat -c %a "$RESUME")"
ls -A | grep -qv -e '^session.log$' -e "^$RESUME\$" && e2e_fail "stray files: $(ls -A)"
lines=$(resume_lines) || e2e_fail "resume file is not CR LF text"
expected="#05 ソフトウェア
123
●●●●●●●●●●ボード境界●●●●●●●●●●
#05 ソフトウェア
122,0011
123,0005
124,0000
●●●●●●●●●●ボード境界●●●●●●●●●●
#07 雑談
1,0010
2,0000"
[[ "$(head -1 <<<"$lines")" =~ ^レジューム実行日時＝1[0-9][0-9]/[01][0-9]/[0-3][0-9],[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] \
  || e2e_fail "line 1: $(head -1 <<<"$lines")"
[ "$(tail -n +2 <<<"$lines")" = "$expected" ] || e2e_fail "resume file: $lines"

# 2. The next start: the messages, the board and the article reopened with their flags, the file
# gone. -v shows the resume pane on the article.
new_run
start_recorded -v session.log
e2e_on_article 123
e2e_wait " レジュームしました "
recorded_has "レジューム情報の復旧を開始します"
recorded_has "ボード名 : #05 ソフトウェア"
recorded_has "122 123 124 "
recorded_has "ボード名 : #07 雑談"
recorded_has "レジューム情報の復旧を終了しました"
[ ! -e "$RESUME" ] || e2e_fail "the resume file was not removed"
e2e_keys Space
e2e_wait_gone " レジュームしました "
[[ "$(e2e_row 1)" == " Mark "* ]] || e2e_fail "the mark did not come back: $(e2e_row 1)"
e2e_keys Escape
e2e_wait "［#05 ソフトウェア］"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
quit_reading

# 3. X in the board menu, then a start with -ns: the message, and the reader starts at the board
# menu (no board to reopen).
new_run
e2e_start 80 25 "$REVUVA" session.log
e2e_wait "［ボード選択メニュー］"
end_with_x
lines=$(resume_lines) || e2e_fail "resume file is not CR LF text"
[ -z "$(sed -n 2p <<<"$lines")" ] && [ -z "$(sed -n 3p <<<"$lines")" ] \
  || e2e_fail "lines 2 and 3 from the board menu: $lines"
new_run
start_recorded -ns session.log
e2e_wait "［ボード選択メニュー］"
recorded_has "オプション［-ns］を無効にします"
recorded_has "レジューム情報の復旧を終了しました"
[ ! -e "$RESUME" ] || e2e_fail "the resume file was not removed"
quit_reading

# 3b. X in the tree: the board and no article; the next start stops at that board's tree.
new_run
e2e_start 80 25 "$REVUVA" session.log
e2e_wait "(0002) #07 雑談"
e2e_keys Down
sleep 0.15
e2e_keys Enter
e2e_wait "［#07 雑談］"
end_with_x
lines=$(resume_lines) || e2e_fail "resume file is not CR LF text"
[ "$(sed -n 2p <<<"$lines")" = "#07 雑談" ] && [ -z "$(sed -n 3p <<<"$lines")" ] \
  || e2e_fail "lines 2 and 3 from the tree: $lines"
new_run
e2e_start 80 25 "$REVUVA" session.log
e2e_wait "［#07 雑談］"
e2e_wait "こんにちは"
[ ! -e "$RESUME" ] || e2e_fail "the resume file was not removed"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
quit_reading

# 4. A malformed file is kept (writable now) and the reader starts. Its message goes to stderr,
# kept in a file here: the helper's stderr copy runs on its own and could reach the terminal after
# the full screen is painted.
printf 'not a resume file\r\n\r\n\r\n' >"$RESUME"
chmod 444 "$RESUME"
new_run
e2e_start 80 25 bash -c "exec $(printf '%q' "$REVUVA") session.log 2>stderr.txt"
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
grep -qF "レジュームデータの形式異常(1)" stderr.txt || e2e_fail "stderr: $(cat stderr.txt)"
e2e_stop
rm -f stderr.txt
[ -f "$RESUME" ] || e2e_fail "the malformed file was removed"
[ "$(stat -c %a "$RESUME")" = 644 ] || e2e_fail "malformed file mode $(stat -c %a "$RESUME")"
cmp -s "$RESUME" <(printf 'not a resume file\r\n\r\n\r\n') || e2e_fail "the malformed file changed"

# 5. An empty file: the message, an exit status that says so, and the terminal as it was.
: >"$RESUME"
new_run
e2e_start 80 25 "$REVUVA" session.log
e2e_wait_exit
[ "$E2E_RC" != 0 ] || e2e_fail "exit status 0 after an unreadable resume file"
e2e_tty_intact
e2e_stderr | grep -qF "$RESUME : No data available" || e2e_fail "stderr: $(e2e_stderr)"
e2e_wait "ログ・リーダー終了"
[ -e "$RESUME" ] || e2e_fail "the empty file was removed"
e2e_pass
