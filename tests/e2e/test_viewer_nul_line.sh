#!/usr/bin/env bash
# A NUL byte in an article line: the line shows up to it, and an attention word after it (not
# on the screen, not counted by the analysis) does not turn the line yellow; the same word on a
# line of its own does.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-viewer-nul.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

e2e_write_sjis nul.log <<'LOG'
ZNB ホストへようこそ
0012: xxxxxxxxxテスト会議室  ･･･ スキップ
Message  #   1          From: たろう
Time: 95/01/01 12:00:00 Section 12 テスト会議室
Subj: 話題

----------------------------------------

前半@NUL@重要な後半
重要な行
*CH01*
NO CARRIER
LOG
python3 - nul.log <<'PY'
import sys
p = sys.argv[1]
data = open(p, "rb").read().replace(b"@NUL@", b"\0")
open(p, "wb").write(data)
PY

E2E_ENV="ATTENTION_STRING=重要" e2e_start 80 25 "$REVUVA" nul.log
e2e_wait "(0001) #12 テスト会議室"
e2e_keys Enter
e2e_wait "話題"
e2e_keys Enter
e2e_on_article 1
e2e_wait "重要な行"
e2e_wait_colour "重要な行" 11 0
e2e_wait_colour "前半" 15 0
[[ "$(e2e_screen)" != *"後半"* ]] || e2e_fail "text after the NUL byte is shown"
e2e_keys Escape
e2e_wait "［#12 テスト会議室］"
e2e_keys Escape
e2e_wait "全アーティクルを読み終りました"
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
e2e_quit_reading
e2e_pass
