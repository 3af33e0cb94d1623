#!/usr/bin/env bash
# Outside programs that use the alternate screen themselves (real vim as the editor, real less
# as the pager): when each returns the reader's screen is back on the alternate screen, and
# after the end the main screen shows what was there before the start and the closing lines,
# nothing of the reader's screens.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")
command -v vim >/dev/null && command -v less >/dev/null || { echo "FAIL: vim and less are needed"; exit 1; }

WORK=$(mktemp -d /tmp/revuva-outside.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir res
terminal_log call.log 3
# HOME is the work directory: no user settings for vim and less.
unset LESS

# less takes the Shift-JIS log for a binary file unless told to show its bytes.
E2E_ENV="HOME=$WORK LESSCHARSET=dos" e2e_start 80 25 bash -c 'printf "BEFORE-ONE\nBEFORE-TWO\n"; exec "$0" "$@"' \
  "$REVUVA" -ppless -rp"$WORK/res/" call.log
_tmux set-option -s extended-keys on
e2e_wait "(0003) #21 木構造"
[ "$(e2e_alternate)" = 1 ] || e2e_fail "the reader is not on the alternate screen"
e2e_keys Enter
e2e_wait "話題03"
e2e_keys Enter
e2e_on_article 1

# R: vim on the log and the response file; leaving it without saving.
e2e_keys r
e2e_wait 'call.log"'
e2e_literal ':qa!'
e2e_keys Enter
# The untouched response file is removed, and a pane says so.
e2e_wait "変更がないため削除しました"
[ "$(e2e_alternate)" = 1 ] || e2e_fail "after vim the reader is on the main screen"
e2e_keys Space
e2e_on_article 1
e2e_wait "本文の行 01"
[ -z "$(ls res)" ] || e2e_fail "the unsaved response file stayed: $(ls res)"

# Shift+Enter: less at the article's place in the log.
e2e_keys S-Enter
e2e_wait_gone " 読了 "
# less takes "+9" for the start of a command and waits for the rest of it: g completes it.
sleep 0.5
e2e_keys g
e2e_wait "Message  #   1"
e2e_keys q
e2e_on_article 1
[ "$(e2e_alternate)" = 1 ] || e2e_fail "after less the reader is on the main screen"
[[ "$(e2e_row 1)" == " 未読 "* || "$(e2e_row 1)" == " 読了 "* ]] || e2e_fail "no status line: $(e2e_row 1)"

e2e_keys Escape
e2e_wait "［#21 木構造］"
e2e_keys Escape
e2e_wait "(0003) #21 木構造"
e2e_quit_reading
[ "$(e2e_alternate)" = 0 ] || e2e_fail "the main screen is not back"
# The main screen: the lines from before, the banner printed before the full screen began, the
# closing line; no row of the reader's screens, nothing vim or less showed.
mapfile -t main < <(e2e_screen | sed '/^$/d')
((${#main[@]} == 6)) || e2e_fail "the main screen holds ${#main[@]} lines"
[ "${main[0]}" = BEFORE-ONE ] && [ "${main[1]}" = BEFORE-TWO ] || e2e_fail "the lines from before are gone"
[[ "${main[2]}" == *"ログ・リーダー (for"* && "${main[3]}" == revuva:* ]] || e2e_fail "no banner: ${main[2]}"
[[ "${main[4]}" == *"ログ・リーダー終了" && "${main[5]}" == __E2E_DONE__ ]] || e2e_fail "no closing line: ${main[4]}"
e2e_pass
