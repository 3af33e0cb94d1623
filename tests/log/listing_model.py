#!/usr/bin/env python3
"""A small model of the log analysis, written from the rules and independent of the C++ code:
it gives the --list output for the logs named on the command line.

    listing_model.py [-asWORD,WORD...] LOG...

Lines are kept as a list and handed back by moving an index; an article's attention is worked out
afterwards from its byte range; sorting is Python's stable sort and threads are laid out by the
quadratic procedure itself.
"""
import sys

MAIL = "《 電子メール 》".encode("cp932")
FREE = "《 気軽な伝言板 》".encode("cp932")
PROMPT = "メッセージを入力して下さい".encode("cp932")
DOTS = b"\xa5\xa5\xa5 "
EMPTY_MARKS = [DOTS + "未読なし".encode("cp932"), DOTS + b"No messages found.", DOTS + "検索中".encode("cp932")]
SKIP_MARKS = [DOTS + "スキップ".encode("cp932"), DOTS + b"Skipped."]
BLANKS = b" \t\v\f"


def is_lead(c):
    return 0x81 <= c <= 0x9F or 0xE0 <= c <= 0xFC


def is_trail(c):
    return 0x40 <= c <= 0xFC and c != 0x7F


class Log:
    def __init__(self, name, data):
        self.name = name
        self.size = len(data)
        z = data.find(b"\x1a")
        if z >= 0:
            data = data[:z]
        self.lines = []  # (start, text as a C string with its LF, nul_first)
        pos = 0
        while pos < len(data):
            lf = data.find(b"\n", pos)
            raw = data[pos:] if lf < 0 else data[pos:lf + 1]
            text = raw.replace(b"\r", b"")
            nul = text.find(b"\x00")
            nul_first = nul == 0
            if nul >= 0:
                text = text[:nul]
            if text or nul >= 0:
                self.lines.append((pos, text, nul_first))
            pos = len(data) if lf < 0 else lf + 1
        self.i = 0

    def read(self):
        if self.i >= len(self.lines):
            return None
        self.i += 1
        return self.lines[self.i - 1]

    def back(self):
        self.i -= 1

    def last_start(self):
        return self.lines[self.i - 1][0] if self.i > 0 else 0

    def no(self):
        return self.i  # number of the line last read


def number_at(text, col, skip_blanks, max_digits=0):
    i = col
    if skip_blanks:
        while i < len(text) and text[i] in BLANKS:
            i += 1
    j = i
    while j < len(text) and 48 <= text[j] <= 57 and (max_digits == 0 or j - i < max_digits):
        j += 1
    if j == i:
        return None
    return min(int(text[i:j]), 2**31 - 1)


def strip_end(t):
    return t[:-1] if t.endswith(b"\n") else t


def channel_mark(t):
    return t.startswith(b"*CH") and number_at(t, 3, False, 2) is not None


def list_line_number(t):
    """The number of a "%04d: " line, or None."""
    if not t or not (48 <= t[0] <= 57):
        return None
    d = 0
    while d < len(t) and d < 4 and 48 <= t[d] <= 57:
        d += 1
    if t[d:d + 2] != b": ":
        return None
    return int(t[:d])


def mail_id(t):
    if t[25:30].upper() == b"SYSOP":
        return 0
    v = number_at(t, 28, True)
    if v is None:
        v = number_at(t, 29, True)
    return v


class Article:
    def __init__(self, **kw):
        self.__dict__.update(kw)


class Model:
    def __init__(self, attention):
        self.attention = attention
        self.boards = []  # [name, flags, count, [articles]]
        self.verbose = False

    def board(self, name):
        for b in self.boards:
            if b[0] == name:
                return b
        b = [name, 0, 0, []]
        self.boards.append(b)
        return b

    def attn_in(self, log, start, end):
        if not self.attention:
            return False
        for (s, t, _) in log.lines:
            if start <= s < end:
                t = strip_end(t)
                for a in self.attention:
                    if a == b"":
                        return True
                    k = 0
                    while k <= len(t) - len(a):
                        if t[k:k + len(a)] == a:
                            return True
                        k += 2 if (is_lead(t[k]) and k + 1 < len(t)) else 1
        return False

    def append(self, log, board, art, end, with_attention=True):
        art.length = max(0, end - art.offset)
        if with_attention and self.attn_in(log, art.offset, end):
            art.flags |= 0x40
        board[3].append(art)

    # -- the top level ------------------------------------------------------------------------
    def one_file(self, log):
        self.board(MAIL)[1] |= 1
        self.board(FREE)
        self.state = 0
        while True:
            ln = log.read()
            if ln is None:
                return
            _, t, nul_first = ln
            if nul_first:
                continue
            if self.state == 2:
                if t.startswith(b"MAIN ("):
                    self.state = 0
                continue
            if t.startswith(b"ENTER (") or t.startswith(b"FILE NEWS:"):
                self.state = 2
                continue
            if t.startswith(FREE):
                log.back()
                self.free_board(log)
            elif t.startswith(b"Private Message"):
                log.back()
                self.mail(log)
            elif t.startswith(b"Message  #"):
                log.back()
                self.state = 1
                self.section(log)
            else:
                self.list_line(t)

    def list_line(self, t):
        n = list_line_number(t)
        if n is None:
            return
        cut = None
        for m in EMPTY_MARKS:
            if m in t:
                cut, self.state = t.find(m), 0
                break
        if cut is None:
            for m in SKIP_MARKS:
                if m in t:
                    cut, self.state = t.find(m), 1
                    break
        if cut is None:
            return
        # strip a character at a time: a trail byte 0xA5 belongs to its character
        starts, i = [], 0
        while i < cut:
            starts.append(i)
            i += 2 if is_lead(t[i]) and i + 1 < cut and is_trail(t[i + 1]) else 1
        while starts and starts[-1] == cut - 1 and t[cut - 1] in b" \xa5.":
            cut -= 1
            starts.pop()
        title = t[15:cut] if cut > 15 else b""
        self.board(b"#%02d " % n + title)

    # -- a numbered board section ------------------------------------------------------------
    def section(self, log):
        pending = None  # (board, article)
        ref = None
        last_header = -1

        def finish(end):
            nonlocal pending
            if pending:
                self.append(log, pending[0], pending[1], end)
                pending = None

        while True:
            ln = log.read()
            if ln is None:
                finish(log.last_start())
                return
            start, t, _ = ln
            if ref is None:
                ref = log.no()
            if log.no() == ref + 4 and t.startswith(PROMPT):
                self.state = 0
                if pending:
                    finish(last_header if last_header > pending[1].offset else start)
                return
            if channel_mark(t) or t.startswith(b"\x1b[2J"):
                self.state = 0
                finish(start)
                return
            if t.startswith(b"Private Message"):
                log.back()
                self.state = 0
                finish(start)
                return
            if list_line_number(t) is not None and DOTS in t:
                if any(m in t for m in EMPTY_MARKS + SKIP_MARKS):
                    finish(start)
                    log.back()
                    return
                finish(start)
                return
            if not t.startswith(b"Message  #"):
                continue
            number = number_at(t, 10, True, 4)
            if number is None:
                continue
            hdr = start
            last_header = hdr
            blank = t.find(b" ", 24)
            if blank < 0:
                continue
            writer = strip_end(t[blank + 1:])
            ln = log.read()
            if ln is None:
                finish(log.last_start())
                return
            _, t, _ = ln
            ref = log.no()
            if not t.startswith(b"Time: ") or t[24:32] != b"Section ":
                continue
            bno = number_at(t, 32, True)
            if bno is None:
                continue
            tb = t.find(b" ", 32)
            if tb < 0:
                continue
            bname = b"#%02d " % bno + strip_end(t[tb + 1:])
            ln = log.read()
            if ln is None:
                finish(log.last_start())
                return
            _, t, _ = ln
            if not t.startswith(b"Subj: "):
                continue
            parent = -1
            if len(t) <= 7:
                title = b" "
            elif t[6:9] == b"Re:" and number_at(t, 9, False) is not None:
                parent = number_at(t, 9, False)
                close = t.find(b")")
                title = strip_end(t[close + 1:]) if close >= 0 else strip_end(t[6:])
            else:
                title = strip_end(t[6:])
            last_no = log.no()
            prompt = False
            for _ in range(3):
                ln = log.read()
                if ln is None:
                    break
                last_no = log.no()
                if ln[1].startswith(PROMPT):
                    prompt = True
                    break
            if prompt:
                self.state = 0
                finish(hdr)
                return
            board = self.board(bname)
            line_no = last_no + 1
            for a in board[3]:
                if a.number == number:
                    board[3].remove(a)
                    board[2] -= 1
                    break
            if pending and pending[0] is board and pending[1].number == number:
                pending = None
                board[2] -= 1
            finish(hdr)
            pending = (board, Article(number=number, parent=parent, flags=0, offset=hdr, length=0,
                                      line=line_no, log=log.name, writer=writer, title=title))
            board[2] += 1

    # -- mail -------------------------------------------------------------------------------
    def mail(self, log):
        pending = None
        board = self.board(MAIL)

        def finish(end):
            nonlocal pending
            if pending:
                self.append(log, board, pending, end, with_attention=False)
                pending = None

        while True:
            ln = log.read()
            if ln is None:
                finish(log.last_start())
                return
            start, t, _ = ln
            if channel_mark(t) or t.startswith(b"EDIT (S:") or t.startswith(b"[RET]:next"):
                self.state = 0
                finish(start)
                return
            if t.startswith(b"Message  #"):
                log.back()
                self.state = 0
                finish(start)
                return
            if not t.startswith(b"Private Message"):
                continue
            ident = mail_id(t)
            if ident is None:
                continue
            header_no = log.no()
            blank = t.find(b" ", 25)
            if blank < 0:
                continue
            rest = t[blank + 1:].lstrip(b" ")
            body = strip_end(rest)
            if not body:
                continue
            word = body.split(b" ")[0]
            if word == body and rest.endswith(b"\n"):
                word += b"\n"
            ln = log.read()
            if ln is None:
                finish(log.last_start())
                return
            if not ln[1].startswith(b"Time: "):
                continue
            ln = log.read()
            if ln is None:
                finish(log.last_start())
                return
            t2 = ln[1]
            if not t2.startswith(b"Subj: "):
                continue
            title = b" " if len(t2) <= 7 else strip_end(t2[6:])
            finish(start)
            pending = Article(number=ident, parent=-1, flags=0, offset=start, length=0, line=header_no + 3,
                              log=log.name, writer=word, title=title)
            board[2] += 1
            board[1] |= 1

    # -- the free message board ---------------------------------------------------------------
    def free_board(self, log):
        board = self.board(FREE)
        ln = log.read()
        art = Article(number=board[2] + 1, parent=-1, flags=0, offset=ln[0], length=0, line=log.no(),
                      log=log.name, writer=b"Free Post", title=FREE)
        board[2] += 1
        board[1] |= 2
        while True:
            start, t, _ = ln
            if channel_mark(t):
                self.state = 0
                self.append(log, board, art, start)
                return
            if (t.startswith(b"Private Message") and mail_id(t) is not None) or t.startswith(b"Message  #"):
                log.back()
                self.state = 0
                self.append(log, board, art, start)
                return
            ln = log.read()
            if ln is None:
                self.append(log, board, art, log.last_start())
                return

    # -- sorting, threads, listing -----------------------------------------------------------
    def listing(self):
        out = []
        for name, flags, count, arts in self.boards:
            arts.sort(key=lambda a: a.number)
            linked = [False] * len(arts)
            order = []
            roots = set()

            def child(p):
                for c in range(p + 1, len(arts)):
                    if not linked[c] and arts[c].parent != -1 and arts[c].parent == arts[p].number:
                        linked[c] = True
                        order.append(c)
                        child(c)

            for i in range(len(arts)):
                if linked[i]:
                    continue
                linked[i] = True
                roots.add(i)
                order.append(i)
                child(i)
            out.append("B\t%s\t%d\t%04x\n" % (field(name), count, flags))
            for i in order:
                a = arts[i]
                fl = a.flags | (0x10 if i in roots else 0)
                out.append("A\t%d\t%d\t%04x\t%d\t%d\t%d\t%s\t%s\t%s\n" % (
                    a.number, a.parent, fl, a.offset, a.length, a.line, a.log, field(a.writer), field(a.title)))
        return "".join(out)


def field(b):
    out = []
    i = 0
    while i < len(b):
        c = b[i]
        if c == 0x5C:
            out.append("\\\\")
        elif c == 9:
            out.append("\\t")
        elif c == 10:
            out.append("\\n")
        elif c == 13:
            out.append("\\r")
        elif c < 0x20 or c == 0x7F:
            out.append("\\x%02x" % c)
        elif c < 0x80:
            out.append(chr(c))
        elif is_lead(c) and i + 1 < len(b) and is_trail(b[i + 1]):
            try:
                out.append(b[i:i + 2].decode("cp932"))
            except UnicodeDecodeError:
                out.append("\\x%02x\\x%02x" % (c, b[i + 1]))
            i += 1
        elif 0xA1 <= c <= 0xDF:
            out.append(bytes([c]).decode("cp932"))
        else:
            out.append("\\x%02x" % c)
        i += 1
    return "".join(out)


def main():
    attention = []
    logs = []
    for a in sys.argv[1:]:
        if a.startswith("-as"):
            attention = [w.encode("cp932") for w in a[3:].split(",")] if a[3:] else []
            if a[3:].endswith(","):
                attention = attention[:-1]
        else:
            logs.append(a)
    m = Model(attention)
    for name in logs:
        with open(name, "rb") as f:
            m.one_file(Log(name, f.read()))
    sys.stdout.write(m.listing())


if __name__ == "__main__":
    main()
