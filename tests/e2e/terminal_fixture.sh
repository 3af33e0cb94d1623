# Fixture of the terminal tests (sourced after lib.sh): board #21 with `count` root articles
# titled "話題NN"; article 1 holds a line of 150 characters ("L" then digits, to see where it is
# cut) and 60 numbered lines "本文の行 NN", the other articles two lines each.
#   terminal_log FILE [COUNT]
terminal_log() {
  python3 - "$1" "${2:-30}" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
out = ["ZNB ホストへようこそ", "0021: xxxxxxxxx木構造  ･･･ スキップ"]
for n in range(1, count + 1):
    out += [f"Message  #{n:4d}          From: たろう",
            f"Time: 95/01/{n % 28 + 1:02d} 12:00:00 Section 21 木構造",
            f"Subj: 話題{n:02d}", "", "-" * 40, ""]
    if n == 1:
        out.append("L" + "".join(str(i % 10) for i in range(1, 150)))
        out += [f"本文の行 {i:02d}" for i in range(1, 61)]
    else:
        out += [f"記事 {n} の本文です。", "二行目です。"]
    out.append("")
with open(path, "wb") as f:
    f.write(("\r\n".join(out) + "\r\n").encode("cp932"))
PY
}

# e2e_width N: the display width of row N (wide characters count two).
e2e_width() {
  e2e_row "$1" | python3 -c '
import sys, unicodedata
line = sys.stdin.read().rstrip("\n")
print(sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line))'
}

# e2e_size COLS ROWS: the terminal becomes that size, and tmux says so.
e2e_size() {
  _tmux resize-window -t e2e -x "$1" -y "$2"
  local got
  got=$(_tmux display -p -t e2e '#{pane_width}x#{pane_height}')
  [ "$got" = "$1x$2" ] || e2e_fail "the pane is $got, not $1x$2"
}

# e2e_alternate: 1 while the pane shows the alternate screen.
e2e_alternate() { _tmux display -p -t e2e '#{alternate_on}'; }

# e2e_reader_pid: the program's process (the child of the pane's wrapper shell).
e2e_reader_pid() { pgrep -P "$(e2e_pid)" | head -1; }
