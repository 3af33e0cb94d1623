#!/usr/bin/env bash
# Keys at random, as a member's cat on the keyboard would press them, on the bundled logs: every
# screen, every dialog, the writing of responses, articles and mails (with stand-ins for the
# editor, the pager, the printer, the boss command and the shell), saving, the jump list, the
# search prompts, window sizes down to below the smallest. Whatever the keys, the reader keeps
# running or ends by its own question (status 0), answers a terminate at once, gives the terminal
# back as it was, and (in the sanitizer build) reports no fault. The seeds are fixed: every run
# presses the same keys (only their timing varies), and a failure prints the last of them.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
KEYS_PER_ROUND=${KEYS_PER_ROUND:-250}

WORK=$(mktemp -d /tmp/revuva-random.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# The keys of one round, from its seed: moves weigh most, then Enter and Esc, then the letters
# and digits of every screen's commands. Ctrl+C (an interrupt by design), Q, X and Y (the ways
# out) are left out, so that a round goes deep; Esc still reaches the question to end.
round_keys() {
  python3 - "$1" "$KEYS_PER_ROUND" <<'EOF'
import random, sys
rnd = random.Random(int(sys.argv[1]))
keys = (["Up"] * 6 + ["Down"] * 8 + ["Left", "Right"] * 3 + ["PageUp", "PageDown"] * 2 + ["Enter"] * 6 +
        ["Escape"] * 3 + ["BSpace", "Home", "End", "S-Up", "S-Down", "S-PageUp", "S-PageDown", "Tab",
        "C-l", "F1", "Space"] + list("1234567890") + list("bcmrwspjnBMRWSPJN/?aeiz"))
sizes = ["60x10", "80x14", "100x30", "132x50", "72x14"]
for _ in range(int(sys.argv[2])):
    if rnd.random() < 0.03:
        print("resize:" + rnd.choice(sizes))
    print(rnd.choice(keys) + ":" + rnd.choice(["0", "0.01", "0.03", "0.1"]))
EOF
}

for seed in 1 2 3 4; do
  dir=$WORK/round$seed
  mkdir -p "$dir/res"
  cp "$SRC"/samples/*.log "$dir/"
  cd "$dir"
  E2E_ENV="EDITOR=$SRC/tests/e2e/bin/fake-editor PAGER=$SRC/tests/e2e/bin/fake-pager SHELL=/bin/true RES_PATH=./res SHUTTER_TIME=-1" \
    e2e_start 100 30 "$REVUVA" -lptrue -bctrue ./*.log
  e2e_wait "ボード選択メニュー"
  pressed=()
  while IFS=: read -r key pause; do
    if [ "$key" = resize ]; then
      _tmux resize-window -t e2e -x "${pause%x*}" -y "${pause#*x}"
      pressed+=("[$pause]")
      continue
    fi
    [ -f "$E2E_DIR/rc" ] && break  # it ended by its own question
    e2e_keys "$key"
    pressed+=("$key")
    sleep "$pause"
  done < <(round_keys "$seed")
  _tmux resize-window -t e2e -x 100 -y 30
  sleep 0.5
  # Still reading: a terminate must end it at once.
  [ -f "$E2E_DIR/rc" ] || kill -TERM "$(e2e_reader_pid)"
  e2e_wait_exit 10
  case "$E2E_RC" in
    0 | 143) ;;
    *) e2e_fail "round $seed ended with status $E2E_RC after: ${pressed[*]: -40}" ;;
  esac
  e2e_tty_intact
  echo "round $seed: ${#pressed[@]} keys and sizes, status $E2E_RC"
  if grep -qE "AddressSanitizer|runtime error|LeakSanitizer" "$E2E_DIR/stderr"; then
    echo "round $seed, the last keys: ${pressed[*]: -40}" >&2
    head -40 "$E2E_DIR/stderr" >&2
    e2e_fail "round $seed: the sanitizer reported a fault"
  fi
  e2e_stop
  E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
done
echo "ok"
