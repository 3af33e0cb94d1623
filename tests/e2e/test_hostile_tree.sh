#!/usr/bin/env bash
# A thread 9,900 answers deep: the tree opens without a pane, and its deep lines show the levels
# that do not fit as "<n>" with their number and writer within the row.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
WORK=$(mktemp -d /tmp/revuva-hostile-tree.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
python3 - <<'PY'
out = []
for n in range(1, 9901):
    subj = "deep" if n == 1 else "Re:%d) deep" % (n - 1)
    out += ["Message  #%04d  of 9999  W%d" % (n, n), "Time: 96/05/01 21:03:11 Section 12 Deep",
            "Subj: " + subj, "----", "", "", "text of %d" % n]
out.append("*CH01*")
open("deep.log", "wb").write(("\r\n".join(out) + "\r\n").encode())
PY

e2e_start 80 25 "$REVUVA" deep.log
e2e_wait "(9900) #12 Deep"
start=$(date +%s.%N)
e2e_keys Enter
e2e_wait "［#12 Deep］"
e2e_wait "0001【W1"
echo "the tree of 9,900 levels shown after $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s"
e2e_screen | grep -q "メモリー不足" && e2e_fail "a pane on opening the tree"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_stop

# The tree again with all but the last ten read (a resume file): it opens at the first unread,
# deep in the thread.
python3 - <<'PY'
lines = ["レジューム実行日時＝95/07/02,21:05:09", "#12 Deep", "", "●●●●●●●●●●ボード境界●●●●●●●●●●", "#12 Deep"]
lines += ["%d,0001" % n for n in range(1, 9891)]
open("(__)\uff61zZ.\uff61zZ", "wb").write(("\r\n".join(lines) + "\r\n").encode("cp932"))
PY
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" deep.log
e2e_wait "［#12 Deep］"
e2e_wait "┗━9900【W9900"
screen=$(e2e_screen)
grep -q "メモリー不足" <<<"$screen" && e2e_fail "a pane in the deep tree"
row=$(grep "┗━9900【W9900" <<<"$screen")
[[ "$row" =~ \<98[0-9][0-9]\> ]] || e2e_fail "no count of the levels left out: $row"
[[ "$row" == *"【W9900           】"* ]] || e2e_fail "the writer is cut: $row"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_pass
