#!/bin/bash
# revuva --list against an independent model of the analysis rules (tests/log/listing_model.py),
# byte for byte: on generated logs, on the samples, and on logs with random damage (pattern lines
# in odd places, CRs, NULs, Ctrl-Z, invalid Shift-JIS, long lines, no last line end).
set -u
REVUVA=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GENLOG=$(dirname "$REVUVA")/genlog
MODEL=$ROOT/tests/log/listing_model.py
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset ATTENTION_STRING
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 0; }
TMP=$(mktemp -d /tmp/revuva-model.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
cd "$TMP" || exit 1

compare() {  # compare ARGS...: the listing of both for the same arguments
  python3 "$MODEL" "$@" >model.txt || fail "model failed on $*"
  "$REVUVA" --list "$@" >real.txt 2>real.err || fail "revuva exit $? on $*: $(cat real.err)"
  cmp -s model.txt real.txt || { diff model.txt real.txt | head -20 >&2; fail "listings differ for $*"; }
}

cp "$ROOT"/samples/*.log .
compare znb-960502.log znb-960503.log znb-960504.log
compare -asオフ会,ポインタ znb-960502.log znb-960503.log znb-960504.log

if [ -x "$GENLOG" ]; then
  for seed in 1 2 3; do "$GENLOG" --seed "$seed" --size 200000 >g$seed.log; done
  compare g1.log g2.log g3.log
  compare -asオフ会,ﾊﾝｶｸ g1.log g2.log g3.log
fi

# Damaged logs: lines of the samples shuffled among the host's patterns, with bytes spoiled.
python3 - <<'PY'
import random
base = b"".join(open(f, "rb").read() for f in ["znb-960502.log", "znb-960503.log", "znb-960504.log"]).split(b"\r\n")
extra = [b"ENTER (x", b"FILE NEWS:", b"MAIN (", "《 気軽な伝言板 》".encode("cp932"), b"Private Message",
         b"Private Message   From:  ZNB12345 X", b"Private Message   From:  SySoP", b"Message  #",
         b"Message  #0042  of 0042  W", b"Time: 96/05/01 21:03:11 Section 12 X", b"Subj: Re:42) t",
         b"Subj: ", b"*CH01*", b"*CHx", b"\x1b[2J", b"EDIT (S:", b"[RET]:next",
         "メッセージを入力して下さい".encode("cp932"), "0012: xxxxxxxxxX ･･･ スキップ".encode("cp932"),
         "0013: xxxxxxxxxY ･･･ 未読なし".encode("cp932"), "0014: ･･･ ".encode("cp932"), b"x" * 5000]
for k in range(12):
    r = random.Random(k)
    lines = list(base)
    for _ in range(60):
        i = r.randrange(len(lines))
        op = r.randrange(6)
        if op == 0:
            lines.insert(i, r.choice(extra))
        elif op == 1:
            del lines[i]
        elif op == 2 and lines[i]:
            j = r.randrange(len(lines[i]))
            lines[i] = lines[i][:j] + bytes([r.choice([0, 13, 0x81, 0x82, 0xA5, 0xFF, 0x20, 0x5C, 9])]) + lines[i][j + 1:]
        elif op == 3:
            lines[i], lines[-1 - i % 7] = lines[-1 - i % 7], lines[i]
        elif op == 4:
            lines.insert(i, lines[r.randrange(len(lines))])
    data = b"\r\n".join(lines)
    if k % 3 == 0:
        data += b"\r\n"
    if k % 4 == 1:
        cut = r.randrange(len(data))
        data = data[:cut] + b"\x1a" + data[cut:]
    open("d%d.log" % k, "wb").write(data)
PY
for k in 0 1 2 3 4 5 6 7 8 9 10 11; do
  compare d$k.log
  compare -asX,オフ会,,ﾃｽﾄ d$k.log d$(((k + 1) % 12)).log
done
echo "ok"
