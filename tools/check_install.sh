#!/usr/bin/env bash
# The manual page formats without a single troff warning, and `make install PREFIX=...` puts the
# reader and its page where a user looks for them. Needs groff (groff-base) and man (man-db).
# Usage: tools/check_install.sh [BUILD_DIR]   (the build directory `make install` uses; default
# build). Exit 0 when everything holds, 1 with a line per fault otherwise.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
PAGE=$SRC/revuva.1
faults=0
fail() { echo "FAIL: $*"; faults=$((faults + 1)); }

for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (apt-get install groff-base man-db)"; exit 1; }
done

# Every warning class, on the default device and on the two a terminal uses.
for dev in "" -Tutf8 -Tascii; do
  out=$(groff -man -ww -z $dev "$PAGE" 2>&1)
  [ -z "$out" ] || fail "groff -man -ww -z $dev: $out"
done
# As man shows it: in a UTF-8 locale the resume file's name is the real one, elsewhere spelled out.
for loc in C.UTF-8 C; do
  err=$(LC_ALL=$loc MANWIDTH=80 man --warnings=all -l "$PAGE" 2>&1 >/dev/null)
  [ -z "$err" ] || fail "man -l in $loc: $err"
done
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$PAGE" 2>/dev/null | col -b)
for want in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "$want" <<<"$text" || fail "section $want missing"
done
grep -qF "(__)｡zZ.｡zZ" <<<"$text" || fail "resume file name not shown in a UTF-8 locale"
# Every option of the usage text has its entry.
for opt in -ep -pp -rp -hs -lp -v -as -qs -bc -bf -sc -st -ss -ns -sp -debug \
    --help --version --list --export --resume --no-mouse --editor-sjis; do
  grep -qE "^ {7}$opt" <<<"$text" || fail "option $opt not described"
done

# make install into a temporary prefix: the binary runs, the page is found by man.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if make -C "$SRC" --no-print-directory install BUILD="$BUILD" PREFIX="$tmp/usr" >"$tmp/install.log" 2>&1; then
  [ -x "$tmp/usr/bin/revuva" ] || fail "bin/revuva not installed"
  cmp -s "$PAGE" "$tmp/usr/share/man/man1/revuva.1" || fail "share/man/man1/revuva.1 not installed"
  "$tmp/usr/bin/revuva" --help >/dev/null 2>&1 || fail "installed revuva --help failed"
  MANPATH=$tmp/usr/share/man man -w revuva >/dev/null 2>&1 || fail "man does not find the installed page"
  extra=$(cd "$tmp/usr" && find . -type f ! -path ./bin/revuva ! -path ./share/man/man1/revuva.1)
  [ -z "$extra" ] || fail "installed more than the reader and its page: $extra"
else
  fail "make install failed: $(tail -5 "$tmp/install.log")"
fi

if ((faults)); then echo "$faults failed"; exit 1; fi
echo "manual page and install: all checks passed"
