#!/bin/bash
# revuva --list on the sample logs gives the known listing; failures give their codes and reports.
set -u
REVUVA=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset ATTENTION_STRING
fail() { echo "FAIL: $*" >&2; exit 1; }
TMP=$(mktemp -d /tmp/revuva-list.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
cd "$ROOT" || exit 1

"$REVUVA" --list -asオフ会 samples/*.log >"$TMP/out" 2>"$TMP/err" || fail "exit status $? on the samples"
[ -s "$TMP/err" ] && fail "stderr not empty: $(cat "$TMP/err")"
diff -u tests/fixtures/list_samples.golden "$TMP/out" >&2 || fail "listing differs from tests/fixtures/list_samples.golden"

# The environment takes effect as on a normal start; -v changes nothing in the listing.
ATTENTION_STRING=オフ会 "$REVUVA" --list -v samples/*.log >"$TMP/env" || fail "exit status with ATTENTION_STRING"
cmp -s tests/fixtures/list_samples.golden "$TMP/env" || fail "ATTENTION_STRING or -v changed the listing"

# A log that cannot be opened stops the start with 253 and names it; so does a directory.
"$REVUVA" --list samples/znb-960502.log "$TMP/missing.log" >"$TMP/out" 2>"$TMP/err"
rc=$?
[ "$rc" = 253 ] || fail "missing log: exit $rc, not 253"
grep -q "missing.log: No such file or directory" "$TMP/err" || fail "missing log not reported: $(cat "$TMP/err")"
[ -s "$TMP/out" ] && fail "listing printed although the start failed"
"$REVUVA" --list "$TMP" >/dev/null 2>"$TMP/err"
rc=$?
[ "$rc" = 253 ] || fail "directory: exit $rc, not 253"
grep -q "Is a directory" "$TMP/err" || fail "directory not reported"

# An empty log and a binary file are clean analyses.
: >"$TMP/empty.log"
head -c 200000 /dev/urandom >"$TMP/binary.log"
"$REVUVA" --list "$TMP/empty.log" "$TMP/binary.log" >"$TMP/out" 2>"$TMP/err" || fail "empty or binary log: exit $?"
head -2 "$TMP/out" | cut -f1,3 | tr '\t\n' ' ' | grep -q "^B 0 B 0 $" || fail "empty log: $(head -2 "$TMP/out")"
echo "ok"
