#!/usr/bin/env bash
# --export mbox|maildir DIR: read back by Python's mailbox and email without defects, the threads
# rebuilt from In-Reply-To equal to the listing's thread order for every board; a second export
# into the same DIR refuses and changes nothing; --resume FILE gives Status/X-Status and Maildir
# flags and leaves the file as it was; colliding folder names; bytes that are not Shift-JIS; and
# mutt shows the Japanese subjects in its thread view.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)
GENLOG=$(dirname "$REVUVA")/genlog
CHECK="$SRC/tests/e2e/mail_export_check.py"

WORK=$(mktemp -d /tmp/revuva-export.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }
state() { (cd "$1" && find . -printf '%p %s %m %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
# The summary's byte count is what the files written hold, every line of them.
bytes_counted() {
  local size
  size=$(find "$1" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  grep -q "、$size バイト、" "$2" || fail "$1: the summary does not count the $size bytes written: $(cat "$2")"
}

cp "$SRC"/samples/*.log .
"$GENLOG" --seed 4 --size 1500000 >gen.log
LOGS=(znb-960502.log znb-960503.log znb-960504.log gen.log)
"$REVUVA" --list "${LOGS[@]}" >all.list

for fmt in mbox maildir; do
  "$REVUVA" --export "$fmt" "out/$fmt" "${LOGS[@]}" 2>"$fmt.err" || fail "$fmt export: status $?: $(cat "$fmt.err")"
  grep -q "書き出し完了: フォルダー" "$fmt.err" || fail "$fmt: no summary: $(cat "$fmt.err")"
  msgs=$(grep -c '^A' all.list)
  grep -q "メッセージ $msgs、" "$fmt.err" || fail "$fmt: the summary does not count $msgs messages: $(cat "$fmt.err")"
  bytes_counted "out/$fmt" "$fmt.err"
  r=$(python3 "$CHECK" "out/$fmt" "$fmt" all.list) || fail "$fmt: $r"
  before=$(state out)
  if "$REVUVA" --export "$fmt" "out/$fmt" "${LOGS[@]}" 2>again.err; then fail "$fmt: the second export into the same DIR did not refuse"; fi
  [ "$(state out)" = "$before" ] || fail "$fmt: the refused export changed DIR"
  grep -q "既にあります" again.err || fail "$fmt: the refusal says: $(cat again.err)"
done
grep -q '^Date: Fri, 03 May 1996 10:11:12 +0900$' "out/mbox/05-ＰＣ情報交換.mbox" || fail "the date of article 89"
[ -f out/mbox/mail.mbox ] && [ -f out/mbox/free.mbox ] || fail "no mail or free board folder"
[ -d "out/maildir/12-プログラミング/cur" ] || fail "no Maildir folder for board 12"

# --resume: read and mark state from a resume file that stays as it was.
e2e_write_resume . <<'EOF2'
レジューム実行日時＝126/12/20,06:00:00


●●●●●●●●●●ボード境界●●●●●●●●●●
#05 ＰＣ情報交換
89,0001
90,0005
EOF2
RESUME="(__)｡zZ.｡zZ"
chmod 0444 "$RESUME"
kept=$(md5sum "$RESUME"; stat -c %a "$RESUME")
"$REVUVA" --export mbox rs/mbox --resume "$RESUME" znb-960504.log 2>rs.err || fail "export with --resume"
bytes_counted rs/mbox rs.err
"$REVUVA" --export maildir rs/maildir --resume "$RESUME" znb-960504.log 2>rs.err || fail "maildir export with --resume"
bytes_counted rs/maildir rs.err
[ "$(md5sum "$RESUME"; stat -c %a "$RESUME")" = "$kept" ] || fail "the resume file changed"
python3 - rs <<'EOF2' || fail "read and mark state"
import mailbox, sys
root = sys.argv[1]
box = mailbox.mbox(f"{root}/mbox/05-ＰＣ情報交換.mbox", create=False)
state = {m["Message-ID"].split(".")[0][1:]: (m.get("Status"), m.get("X-Status")) for m in box}
assert state["89"] == ("RO", None), state
assert state["90"] == ("RO", "F"), state
assert state["91"] == (None, None), state
md = mailbox.Maildir(f"{root}/maildir/05-ＰＣ情報交換", factory=None, create=False)
flags = {md[k]["Message-ID"].split(".")[0][1:]: (md[k].get_subdir(), md[k].get_flags()) for k in md.keys()}
assert flags["89"] == ("cur", "S"), flags
assert flags["90"] == ("cur", "FS"), flags
assert flags["91"] == ("new", ""), flags
EOF2
# A run that fails midway (a file-size limit: one mbox cannot be written whole) says so and takes
# away the folders it began, so that the same export can simply be run again.
if bash -c 'trap "" XFSZ; ulimit -f 64; exec "$0" --export mbox lim gen.log' "$REVUVA" 2>lim.err; then
  fail "an export past the file-size limit did not fail"
fi
grep -q "書き出しを中止し、書き出したフォルダーを消しました" lim.err || fail "the failed export says: $(cat lim.err)"
[ -z "$(ls -A lim)" ] || fail "a failed export left: $(ls lim)"
"$REVUVA" --export mbox lim gen.log 2>/dev/null || fail "the export again after a failed one"

# A resume file the reader would stop at (a line among a board's articles that is none) is
# refused: nothing is written, and the file and its line are named.
e2e_write_sjis bad.resume <<'EOF2'
レジューム実行日時＝126/12/20,06:00:00


●●●●●●●●●●ボード境界●●●●●●●●●●
#05 ＰＣ情報交換
89,0001
oops
EOF2
if "$REVUVA" --export mbox rs/bad --resume bad.resume znb-960504.log 2>bad.err; then fail "a malformed resume file was taken"; fi
[ -e rs/bad ] && fail "an export refused for its resume file wrote something"
grep -qF "bad.resume : レジュームデータの形式異常(3)" bad.err || fail "the refusal says: $(cat bad.err)"
# Without --resume every article is unread, even with a resume file in the current directory.
"$REVUVA" --export mbox rs/plain znb-960504.log 2>/dev/null || fail "export"
grep -q '^Status:' rs/plain/*.mbox && fail "an export without --resume has read articles"
[ "$(md5sum "$RESUME"; stat -c %a "$RESUME")" = "$kept" ] || fail "the resume file changed"

# Two boards whose safe names collide get two folders; bytes that are not Shift-JIS become U+FFFD.
python3 - <<'EOF2'
lines = """ZNB ホストへようこそ
0013: xxxxxxxxxMisc  ･･･ スキップ
0013: xxxxxxxxxMisc.  ･･･ スキップ
Message  #   1          From: ＴＡＲＯ
Time: 05/01/02 03:04:05 Section 13 Misc
Subj: 二〇〇五年の記事

----------------------------------------

From the start of a line, as mbox must quote it.
>From quoted once already.
BAD
Message  #   2          From: はなこ
Time: 95/01/02 12:00:00 Section 13 Misc.
Subj: 同じ番号の別ボード

----------------------------------------

本文です。

ご利用ありがとうございました。
"""
data = "\r\n".join(lines.split("\n")).encode("cp932").replace(b"BAD", b"bad \x80 and \xff end")
open("col.log", "wb").write(data)
EOF2
"$REVUVA" --list col.log >col.list
"$REVUVA" --export mbox col col.log 2>col.err || fail "export of col.log"
grep -q "置き換えた文字 2" col.err || fail "replaced characters: $(cat col.err)"
r=$(python3 "$CHECK" col mbox col.list) || fail "col: $r"
python3 - col <<'EOF2' || fail "collisions, dates, quoting"
import email.policy, email.utils, mailbox, sys
root = sys.argv[1]
f = lambda fp: __import__("email").message_from_binary_file(fp, policy=email.policy.default)
a = list(mailbox.mbox(f"{root}/13-Misc.mbox", factory=f, create=False))
b = list(mailbox.mbox(f"{root}/13-Misc-2.mbox", factory=f, create=False))
assert len(a) == 1 and len(b) == 1
assert str(a[0]["X-Revuva-Board"]) == "#13 Misc" and str(b[0]["X-Revuva-Board"]) == "#13 Misc.", (a[0]["X-Revuva-Board"], b[0]["X-Revuva-Board"])
d = email.utils.parsedate_to_datetime(str(a[0]["Date"]))
assert (d.year, d.month, d.day, d.hour, d.utcoffset().total_seconds()) == (2005, 1, 2, 3, 9 * 3600), d
assert email.utils.parsedate_to_datetime(str(b[0]["Date"])).year == 1995
body = a[0].get_content()
# mboxrd: one more ">" before a "From " line however many it had (Python reads them as stored).
assert "\n>From the start of a line" in body and "\n>>From quoted once" in body, body
assert "bad \ufffd and \ufffd end" in body, body
assert str(a[0]["Subject"]) == "二〇〇五年の記事" and a[0]["From"].addresses[0].display_name == "ＴＡＲＯ"
EOF2
# A misspelt format or a --resume without --export stops before anything is analysed.
"$REVUVA" --export mbx x col.log 2>/dev/null && fail "--export mbx was taken"
[ $? = 255 ] || fail "--export mbx: status"
"$REVUVA" --resume "$RESUME" col.log 2>/dev/null && fail "--resume alone was taken"
"$REVUVA" --list --export mbox x col.log >/dev/null 2>&1 && fail "--list with --export was taken"
"$REVUVA" --export 2>/dev/null && fail "--export without its values was taken"
[ -e x ] && fail "a refused export made its directory"
# Each of them says in one line what is amiss; a --resume that ends the line lacks its file,
# --export or not; an export or a listing without a log is no empty success.
while IFS=$'\t' read -r line want; do
  read -ra words <<<"$line"
  "$REVUVA" "${words[@]}" >/dev/null 2>amiss.err
  rc=$?
  [ "$rc" = 255 ] || fail "$line: status $rc"
  [ "$(cat amiss.err)" = "$want" ] || fail "$line said: $(cat amiss.err)"
done <<'EOF2'
--export mbx x col.log	--export : --export mbox|maildir ディレクトリ の形で指定して下さい
--export mbox	--export : --export mbox|maildir ディレクトリ の形で指定して下さい
--resume r col.log	--resume : --export と共に指定して下さい
--export mbox x col.log --resume	--resume : --resume ファイル の形で指定して下さい
col.log --resume	--resume : --resume ファイル の形で指定して下さい
--list --export mbox x col.log	--list : --export と同時には指定できません
--export mbox x	--export : ログファイルを指定して下さい
--list -v -ns	--list : ログファイルを指定して下さい
--list --	--list : ログファイルを指定して下さい
EOF2
[ -e x ] && fail "a refused export made its directory"

# More logs than a process may hold open at once (a year of calls, with 512 descriptors): the
# threads of the export keep a few of them open each, and every article is exported.
mkdir year
for k in $(seq 1 520); do "$GENLOG" --world 1 --log "$k" --short --sections --size 10K >"year/$(printf %03d "$k").log"; done
"$REVUVA" --list year/*.log >year.list
(ulimit -n 512 && "$REVUVA" --export mbox out/year year/*.log 2>year.err) || fail "a year of logs: $(tail -3 year.err)"
msgs=$(grep -c '^A' year.list)
grep -q "メッセージ $msgs、" year.err || fail "a year of logs: not $msgs messages: $(cat year.err)"
[ "$(cat out/year/*.mbox | grep -c '^From ')" = "$msgs" ] || fail "a year of logs: the folders do not hold $msgs messages"

# mutt, threaded, on board 5 of the samples: the Japanese subjects and the answers under them.
cat >muttrc <<EOF2
set folder=$WORK
set spoolfile=$WORK/out/mbox/mail.mbox
set mbox=$WORK/out/mbox/mail.mbox
set record=""
set postponed=""
set header_cache=""
set sort=threads
set sort_aux=date
set charset=utf-8
set read_only=yes
set hide_thread_subject=no
set index_format="%4C %-10.10L %s"
set check_new=no
EOF2
e2e_start 80 25 mutt -n -F muttrc -f "out/mbox/05-ＰＣ情報交換.mbox"
e2e_wait "ＤＯＳ／Ｖ機の自作"
e2e_screen | grep -q "KEN        ＤＯＳ／Ｖ機の自作" || e2e_fail "the thread's first article"
e2e_screen | grep -q "HANAKO     ├─>Re: ＤＯＳ／Ｖ機の自作" || e2e_fail "an answer under it"
e2e_screen | grep -q "KEN        │ └─>Re: ＤＯＳ／Ｖ機の自作" || e2e_fail "an answer to the answer"
e2e_keys q
e2e_wait_exit
e2e_stop
echo "PASS: $(basename "$0")"
