#!/bin/bash
# S (save every unread article) over generated logs in a real terminal, and a search over every
# board, against cat of the same logs into a file (the bytes the save copies), in one run:
#   [ROUNDS=3] [LOGS=18] [SIZE=10M] bench/save_unread.sh BUILD_DIR
# LOGS logs of one year's calls (genlog --world 1 --log K --short --sections), SIZE each. Prints
# the seconds of each round, the time per article saved, and the ratios to cat. BUILD_DIR holds
# revuva and genlog of a Release build:
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DREVUVA_TESTS=OFF
#   cmake --build build-rel -j4 --target revuva genlog
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?the build directory}" && pwd)
[ -x "$BUILD/revuva" ] && [ -x "$BUILD/genlog" ] || { echo "no revuva or genlog in $BUILD" >&2; exit 1; }
REVUVA=$BUILD/revuva
ROUNDS=${ROUNDS:-3}
. "$ROOT/tests/e2e/lib.sh"
DATA=$(mktemp -d /tmp/revuva-bench-save.XXXXXX)
trap 'e2e_stop; rm -rf "$DATA"' EXIT
mkdir "$DATA/out"
FILES=()
for k in $(seq 1 "${LOGS:-18}"); do
  "$BUILD/genlog" --world 1 --log "$k" --short --sections --size "${SIZE:-10M}" >"$DATA/call$k.log"
  FILES+=("$DATA/call$k.log")
done
cat "${FILES[@]}" >/dev/null # into the page cache
echo "logs: $(cat "${FILES[@]}" | wc -c) bytes in ${#FILES[@]} files"

now() { date +%s.%N; }
# until TEXT shows, polled as finely as tmux answers: the time it showed
when_shown() {
  local end=$((SECONDS + 600))
  while ((SECONDS < end)); do
    if e2e_screen | grep -qF -- "$1"; then
      now
      return 0
    fi
  done
  e2e_fail "timed out waiting for: $1"
}

best_cat=9999
for r in $(seq 1 "$ROUNDS"); do
  t0=$(now)
  cat "${FILES[@]}" >"$DATA/out/cat.out"
  t=$(echo "$(now) - $t0" | bc)
  if (($(echo "$t < $best_cat" | bc))); then best_cat=$t; fi
  rm -f "$DATA/out/cat.out"
done

e2e_start 100 30 "$REVUVA" -rp"$DATA/out" -sp"$DATA/out" "${FILES[@]}"
e2e_wait "ボード選択メニュー" 300
e2e_keys Enter
e2e_wait "［" 60
e2e_keys Enter
e2e_wait " 未印刷 " 60
best_save=9999
for r in $(seq 1 "$ROUNDS"); do
  rm -f "$DATA/out/revuva.sav"
  e2e_keys s
  e2e_wait " 保 存 す る "
  t0=$(now)
  e2e_keys y
  t1=$(when_shown "件保存しました")
  t=$(echo "$t1 - $t0" | bc)
  saved=$(e2e_screen | sed -n 's/.* \([0-9]*\) 件保存しました.*/\1/p' | head -1)
  bytes=$(wc -c <"$DATA/out/revuva.sav")
  # the checksum tells whether two builds saved the same bytes
  printf 'save   round %d: %.3f s, %s articles (%s bytes, md5 %s), %.2f us an article\n' "$r" "$t" "$saved" \
    "$bytes" "$(md5sum <"$DATA/out/revuva.sav" | cut -c1-12)" "$(echo "$t * 1000000 / $saved" | bc -l)"
  if (($(echo "$t < $best_save" | bc))); then best_save=$t; fi
  e2e_keys Space
  e2e_wait_gone "件保存しました"
done
e2e_keys q
e2e_wait "［"
e2e_keys q
e2e_wait "ボード選択メニュー"
best_search=9999
for r in $(seq 1 "$ROUNDS"); do
  e2e_keys /
  e2e_wait "検索語："
  e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  e2e_literal "ポインタ"
  sleep 0.2
  t0=$(now)
  e2e_keys Enter
  t1=$(when_shown "［検索結果］")
  t=$(echo "$t1 - $t0" | bc)
  printf 'search round %d: %.3f s, %s articles found\n' "$r" "$t" "$(e2e_row 1 | sed -n 's/^［検索結果］ \([0-9]*\)件.*/\1/p')"
  if (($(echo "$t < $best_search" | bc))); then best_search=$t; fi
  e2e_keys q
  e2e_wait "ボード選択メニュー"
done
printf 'cat of the logs into a file: %.3f s (best of %d)\n' "$best_cat" "$ROUNDS"
printf 'save:   best %.3f s, ratio to cat %.1fx\n' "$best_save" "$(echo "$best_save / $best_cat" | bc -l)"
printf 'search: best %.3f s, ratio to cat %.1fx\n' "$best_search" "$(echo "$best_search / $best_cat" | bc -l)"
