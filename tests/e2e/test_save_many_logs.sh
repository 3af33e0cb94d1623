#!/usr/bin/env bash
# S over a year of calls in several logs: the save file holds every article, board after board in
# number order, each as its log holds it in DOS text lines. With one log replaced by a directory
# after the start, or cut short in its last article, S names that log and the save file gains
# every article before the first it could not read.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }

WORK=$(mktemp -d /tmp/revuva-save-logs.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir save
LOGS=()
for k in 1 2 3 4 5 6; do
  "$GENLOG" --world 1 --log "$k" --short --sections --size 200K >"call$k.log"
  LOGS+=("call$k.log")
done
"$REVUVA" --list "${LOGS[@]}" >all.list

# expected_save [LOG [CUT]]: the save of every article, from the listing's places; with LOG,
# only the articles before the first one of LOG that runs past byte CUT (0: its first one).
expected_save() {
  python3 - all.list "${1:-}" "${2:-0}" "${LOGS[@]}" <<'PY'
import sys
listing, stop, cut = sys.argv[1], sys.argv[2], int(sys.argv[3])
logs = {name: i for i, name in enumerate(sys.argv[4:])}
boards = []
for line in open(listing, "rb").read().split(b"\n"):
    f = line.split(b"\t")
    if f[0] == b"B":
        boards.append([])
    elif f[0] == b"A":
        boards[-1].append((int(f[1]), int(f[4]), int(f[5]), f[7].decode()))

def dos_text(b):
    b = b.split(b"\x1a")[0]
    lines = b.replace(b"\r", b"").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return b"".join(l + b"\r\n" for l in lines)

data = {name: open(name, "rb").read() for name in logs}
out = sys.stdout.buffer
for arts in boards:
    # number order; the analysis met them log after log, each front to back
    for number, offset, length, name in sorted(arts, key=lambda a: (a[0], logs[a[3]], a[1])):
        if name == stop and offset + length > cut:
            sys.exit(0)
        out.write(dos_text(data[name][offset:offset + length]))
PY
}

save_all() {
  e2e_keys s
  e2e_wait " 保 存 す る "
  e2e_keys y
}

e2e_start 80 25 "$REVUVA" -sp"$WORK/save" "${LOGS[@]}"
e2e_wait "ボード選択メニュー"
e2e_keys Enter
e2e_wait "［"
e2e_keys Enter
e2e_wait " 未印刷 "

# Every article, the one shown too (read, but saved all the same).
save_all
want=$(grep -c '^A' all.list)
e2e_wait "$want 件保存しました"
e2e_keys Space
e2e_wait_gone "件保存しました"
expected_save >expected.sav
[ -s expected.sav ] || e2e_fail "nothing expected"
cmp -s save/revuva.sav expected.sav || e2e_fail "revuva.sav differs from the logs' articles: $(cmp save/revuva.sav expected.sav)"

# The fourth log becomes a directory: the pane names it, and what came before it is appended.
expected_save call4.log >>expected.sav
mv call4.log call4.moved
mkdir call4.log
save_all
e2e_wait "call4.log : $(python3 -c 'import os; print(os.strerror(21))')"
e2e_keys Space
e2e_wait_gone "call4.log :"
cmp -s save/revuva.sav expected.sav || e2e_fail "after the failed save: $(cmp save/revuva.sav expected.sav 2>&1)"
rmdir call4.log
mv call4.moved call4.log

# The fourth log cut in the middle of its last article: every article before that one is
# appended, several lots of them.
cut=$(awk -F'\t' '$1 == "A" && $8 == "call4.log" && $5 > last { last = $5; len = $6 } END { print last + int(len / 2) }' all.list)
cp call4.log call4.whole
before=$(stat -c %s save/revuva.sav)
expected_save call4.log "$cut" >>expected.sav
(($(stat -c %s expected.sav) - before > 200000)) || e2e_fail "the cut comes too early to take several lots"
truncate -s "$cut" call4.log
save_all
e2e_wait "call4.log : $(python3 -c 'import os; print(os.strerror(5))')"
e2e_keys Space
e2e_wait_gone "call4.log :"
cmp -s save/revuva.sav expected.sav || e2e_fail "after the save that met a short log: $(cmp save/revuva.sav expected.sav 2>&1)"
mv call4.whole call4.log

e2e_keys Escape
e2e_wait "［"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass
