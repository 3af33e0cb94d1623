#!/usr/bin/env bash
# The command line as a Unix user tries it, in a real terminal: --version, an unknown "--"
# option, "--" before a log whose name begins with dashes, a single-dash word that is neither an
# option nor a file, an option's value written apart from it, an empty log name, the usage
# naming the program as it was started, and logs that are not what
# the reader expects: a warning line naming each, and the reader goes on.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SAMPLE=$SRC/samples/znb-960502.log

WORK=$(mktemp -d /tmp/revuva-cli.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# --version: name, version and build on stdout, status 0, nothing of the reader.
out=$("$REVUVA" --version) || e2e_fail "--version: status $?"
[[ "$(head -n 1 <<<"$out")" == "revuva 4.78" ]] || e2e_fail "--version said: $out"
grep -q '^build: ' <<<"$out" || e2e_fail "--version without the build: $out"

# --help, --version and --list whose text cannot be written (a full disk) say so and do not end
# with 0.
for opt in --help --version --list; do
  args=("$opt")
  [ "$opt" = --list ] && args+=("$SAMPLE")
  "$REVUVA" "${args[@]}" >/dev/full 2>"$WORK/err"
  rc=$?
  [ "$rc" = 1 ] || e2e_fail "$opt >/dev/full: status $rc"
  grep -qxF "標準出力: $(python3 -c 'import os; print(os.strerror(28))')" "$WORK/err" ||
    e2e_fail "$opt >/dev/full said: $(cat "$WORK/err")"
done

# An unknown "--" option: named, then the usage on stderr, status 255; the usage names the
# program as it was started.
ln -s "$REVUVA" "$WORK/zlog"
"$WORK/zlog" --nosuch "$SAMPLE" >"$WORK/out" 2>"$WORK/err"
rc=$?
[ "$rc" = 255 ] || e2e_fail "--nosuch: status $rc"
grep -qF -- "--nosuch : 不明なオプションです" "$WORK/err" || e2e_fail "--nosuch not named: $(cat "$WORK/err")"
grep -qF "コマンド文法" "$WORK/err" || e2e_fail "no usage for --nosuch"
grep -qP '^\tzlog \[オプション\] ファイル１' "$WORK/err" || e2e_fail "the usage does not name zlog: $(grep -F 'オプション]' "$WORK/err")"
grep -qF "ＺＮＢＬＯＧ" "$WORK/err" && e2e_fail "the usage still names ＺＮＢＬＯＧ"
[ ! -s "$WORK/out" ] || e2e_fail "--nosuch wrote on stdout: $(cat "$WORK/out")"

# "--" ends the options: a log named --odd.log is read, in the full-screen reader too.
cp "$SAMPLE" ./--odd.log
"$REVUVA" --list -- --odd.log | grep -qF $'\t--odd.log\t' || e2e_fail "--list -- --odd.log did not read it"
e2e_start 80 25 "$REVUVA" -- --odd.log
e2e_wait "ボード選択メニュー"
e2e_wait "(0003) #12"
e2e_quit_reading
e2e_stop

# -dbg is a log-file name, as it always was; as no such file exists, the error line adds that
# it is no option either; status 253.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_STDERR_TTY=1 e2e_start 80 25 "$REVUVA" "$SAMPLE" -dbg
e2e_ended_saying "-dbg: No such file or directory (オプションでもありません)" 253
e2e_stop
# A file of that name is read.
cp "$SAMPLE" ./-dbg
"$REVUVA" --list -dbg | grep -qF $'\t-dbg\t' || e2e_fail "a log named -dbg was not read"

ENOENT_TEXT=$(python3 -c 'import os; print(os.strerror(2))')
EISDIR_TEXT=$(python3 -c 'import os; print(os.strerror(21))')
# An empty argument (an unset variable) is named as the shell would write it.
"$REVUVA" --list "" >/dev/null 2>"$WORK/err"
rc=$?
[ "$rc" = 253 ] || e2e_fail "an empty log name: status $rc"
[ "$(cat "$WORK/err")" = "'': $ENOENT_TEXT" ] || e2e_fail "an empty log name said: $(cat "$WORK/err")"
# An option given alone with its value as the next word, the Unix way ("-ep vim"): the word is
# no log, and the error says how the value is written. The options before it count; a log after
# an option that may stand alone (-as) is read as ever.
mkdir -p up
while IFS=$'\t' read -r line want; do
  read -ra words <<<"$line"
  "$REVUVA" --list "${words[@]}" "$SAMPLE" >/dev/null 2>"$WORK/err"
  rc=$?
  [ "$rc" = 253 ] || e2e_fail "$line: status $rc"
  [ "$(cat "$WORK/err")" = "$want" ] || e2e_fail "$line said: $(cat "$WORK/err")"
done <<EOF2
-ep vim	vim: $ENOENT_TEXT (値は -epvim のように続けて書きます)
-RP up	up: $EISDIR_TEXT (値は -RPup のように続けて書きます)
-st 10	10: $ENOENT_TEXT (値は -st10 のように続けて書きます)
EOF2
# The same at the reader's start in the terminal, which is given back as it was.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_STDERR_TTY=1 e2e_start 80 25 "$REVUVA" -ep vim "$SAMPLE"
e2e_ended_saying "vim: $ENOENT_TEXT (値は -epvim のように続けて書きます)" 253
e2e_stop
"$REVUVA" --list -as "$SAMPLE" >/dev/null 2>"$WORK/err" || e2e_fail "-as before a log: status $?"
[ ! -s "$WORK/err" ] || e2e_fail "-as before a log said: $(cat "$WORK/err")"

# Odd logs: no article, not text, UTF-8. One warning line each on stderr; --list keeps stdout
# as it is without them, and the reader starts all the same.
printf 'ATZ\r\nCONNECT 2400\r\nNO CARRIER\r\n' >quiet.log
head -c 3000 /bin/sh >binary.log
iconv -f CP932 -t UTF-8 "$SAMPLE" >utf8.log
"$REVUVA" --list "$SAMPLE" >plain.out
"$REVUVA" --list "$SAMPLE" quiet.log binary.log utf8.log >odd.out 2>odd.err || e2e_fail "--list with odd logs: status $?"
grep -qF "警告" odd.out && e2e_fail "a warning on the listing's stdout"
grep -v -e $'\tquiet.log\t' -e $'\tbinary.log\t' -e $'\tutf8.log\t' odd.out | grep -v '^B' >odd.articles
grep -v '^B' plain.out | cmp -s - odd.articles || e2e_fail "the listing's articles changed"
[ "$(wc -l <odd.err)" = 3 ] || e2e_fail "warnings: $(cat odd.err)"
grep -qxF "quiet.log: 警告: 記事が一つもありません" odd.err || e2e_fail "no-article warning: $(cat odd.err)"
grep -qxF "binary.log: 警告: テキストのログではないようです" odd.err || e2e_fail "not-text warning: $(cat odd.err)"
grep -qF "utf8.log: 警告: UTF-8 のログです。" odd.err || e2e_fail "UTF-8 warning: $(cat odd.err)"
grep -qF "iconv -f UTF-8 -t CP932 utf8.log" odd.err || e2e_fail "the UTF-8 warning says not how to convert"
# The sample itself draws no warning.
"$REVUVA" --list "$SAMPLE" 2>&1 >/dev/null | grep -q . && e2e_fail "a warning for a good log"
# A log whose every article a later log shows again (a call read twice, the same log named
# twice) had its articles all the same: no warning for it. One that truly has none still gets it.
BOARDS_ONLY=$SRC/samples/znb-960504.log
cp "$BOARDS_ONLY" again.log
"$REVUVA" --list "$BOARDS_ONLY" again.log quiet.log >/dev/null 2>again.err || e2e_fail "--list of a log read again: status $?"
[ "$(cat again.err)" = "quiet.log: 警告: 記事が一つもありません" ] || e2e_fail "warnings for logs read again: $(cat again.err)"
"$REVUVA" --list again.log again.log 2>&1 >/dev/null | grep -q . && e2e_fail "a warning for a log named twice"
# A year of logs: their starts are looked at on several threads, and the warnings still come
# in the logs' order.
mkdir -p year
for i in $(seq -w 1 300); do
  case $i in
    007 | 150 | 299) cp quiet.log "year/$i.log" ;;
    050) cp utf8.log "year/$i.log" ;;
    *) cp "$SAMPLE" "year/$i.log" ;;
  esac
done
"$REVUVA" --list year/*.log >/dev/null 2>year.err || e2e_fail "--list of a year of logs: status $?"
[ "$(cut -d: -f1 year.err | tr '\n' ' ')" = "year/007.log year/050.log year/150.log year/299.log " ] ||
  e2e_fail "a year's warnings: $(cat year.err)"
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" quiet.log utf8.log
e2e_wait "ボード選択メニュー"
e2e_quit_reading
grep -qF "quiet.log: 警告: 記事が一つもありません" "$E2E_DIR/stderr" || e2e_fail "reader: $(e2e_stderr)"
grep -qF "utf8.log: 警告: UTF-8 のログです。" "$E2E_DIR/stderr" || e2e_fail "reader: $(e2e_stderr)"

# --list -v: the detailed analysis (every article number shown again) goes to stderr, the listing
# on stdout stays as it was; written to a file, stderr holds no terminal sequence.
cat "$SAMPLE" "$SAMPLE" >twice.log
"$REVUVA" --list twice.log >plain.out 2>/dev/null
"$REVUVA" --list -v twice.log >verbose.out 2>verbose.err
cmp -s plain.out verbose.out || e2e_fail "--list -v changed stdout"
grep -qF "が重複しています" verbose.err || e2e_fail "--list -v wrote no detail on stderr"
grep -q $'\x1b' verbose.err && e2e_fail "--list -v wrote terminal sequences to a file"
e2e_pass
