#!/usr/bin/env bash
# A resize while something opened from the viewer runs (the editor of a response, the board
# popup): the article shows behind what is open, and when that closes, cut for the terminal's
# width of now, not the old one.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-viewer-resize.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir res
terminal_log call.log 3
# An editor that stays until the test lets it go, and leaves the file as it was.
cat >editor <<'SH'
#!/bin/sh
: >"$EDITOR_DIR/started"
while [ ! -e "$EDITOR_DIR/go" ]; do sleep 0.05; done
rm -f "$EDITOR_DIR/started" "$EDITOR_DIR/go"
SH
chmod +x editor

# long_line_cut COLS: rows 8 on hold the 150-character line cut at COLS, the end line COLS wide.
long_line_cut() {
  local cols=$1 rest=150 row=8 w
  while ((rest > 0)); do
    w=$(e2e_width $row)
    local want=$((rest < cols ? rest : cols))
    [ "$w" = "$want" ] || e2e_fail "row $row is $w columns wide, expected $want (cut at $cols)"
    rest=$((rest - cols))
    row=$((row + 1))
  done
  e2e_screen | grep -- "End of Article" | while IFS= read -r line; do
    [ "${#line}" = "$cols" ] || e2e_fail "the end line is ${#line} columns wide, not $cols"
  done
  [ "$(e2e_width 1)" = "$cols" ] || e2e_fail "the status line is not $cols columns wide"
}

# behind_is_article WHAT: the viewer's header is on row 2 beside what is open (not the tree).
behind_is_article() {
  [[ "$(e2e_row 2)" == "Message  #   1"* ]] || e2e_fail "behind $1 row 2 is '$(e2e_row 2)', not the article"
}

E2E_ENV="EDITOR_DIR=$WORK" e2e_start 80 25 "$REVUVA" -ep"$WORK/editor" -rp"$WORK/res/" call.log
e2e_wait "(0003) #21 木構造"
e2e_keys Enter
e2e_wait "［#21 木構造］"
e2e_keys Enter
e2e_on_article 1
long_line_cut 80

# The editor of a response runs while the terminal shrinks.
e2e_keys r
end=$((SECONDS + E2E_TIMEOUT))
while [ ! -e "$WORK/started" ] && ((SECONDS < end)); do sleep 0.05; done
[ -e "$WORK/started" ] || e2e_fail "the editor did not start"
e2e_size 72 20
sleep 0.2
: >"$WORK/go"
e2e_wait "変更がないため削除しました"
behind_is_article "the pane after the editor"
e2e_keys Space
e2e_wait_gone "変更がないため削除しました"
e2e_on_article 1
long_line_cut 72

# The board popup is open while the terminal grows.
e2e_keys b
e2e_wait "ボード選択メニュー"
e2e_size 100 30
end=$((SECONDS + E2E_TIMEOUT))
while ((SECONDS < end)) && [ "$(e2e_width 1)" != 100 ]; do sleep 0.05; done
behind_is_article "the popup"
e2e_keys Escape
e2e_wait_gone "ボード選択メニュー"
e2e_on_article 1
long_line_cut 100

# The next article cannot be read back (its log is gone): a resize during the pane that says so
# has no article to paint behind it, and the tree comes back.
mv call.log gone.log
e2e_keys 9
e2e_wait "No such file or directory"
e2e_size 90 25
end=$((SECONDS + E2E_TIMEOUT))
while ((SECONDS < end)) && [ "$(e2e_width 1)" != 90 ]; do sleep 0.05; done
e2e_screen | grep -qF "No such file or directory" || e2e_fail "the pane went with the resize"
e2e_keys Space
e2e_wait "［#21 木構造］"
mv gone.log call.log
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_pass
