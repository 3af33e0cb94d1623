#!/usr/bin/env python3
"""Reads an exported folder directory back with Python's mailbox and email and checks it against
the listing of the same logs (revuva --list): every message parses without defects, every board
has its folder, and the threads rebuilt from In-Reply-To give the listing's thread order.

    mail_export_check.py DIR mbox|maildir LISTING
Prints "ok FOLDERS MESSAGES" or the first mismatch (exit 1)."""
import email
import email.policy
import mailbox
import os
import sys


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def read_listing(path):
    boards = {}
    order = []
    cur = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "B":
                cur = parts[1]
                boards[cur] = []
                order.append(cur)
            elif parts[0] == "A":
                boards[cur].append((int(parts[1]), int(parts[2]), parts[9] if len(parts) > 9 else ""))
    return order, boards


def messages(path, kind):
    factory = lambda f: email.message_from_binary_file(f, policy=email.policy.default)
    if kind == "mbox":
        box = mailbox.mbox(path, factory=factory, create=False)
        return [box[k] for k in box.keys()]
    box = mailbox.Maildir(path, factory=factory, create=False)
    return [box[k] for k in sorted(box.keys())]


def main():
    root, kind, listing = sys.argv[1:4]
    order, boards = read_listing(listing)
    names = sorted(os.listdir(root))
    if len(names) != len(order):
        fail(f"{len(names)} folders for {len(order)} boards")
    seen = {}
    total = 0
    for name in names:
        msgs = messages(os.path.join(root, name), kind)
        board = None
        for m in msgs:
            if m.defects:
                fail(f"{name}: defects {m.defects}")
            for h, v in m.items():
                if getattr(v, "defects", None):
                    fail(f"{name}: header {h} defects {v.defects}")
            if m.get_content_type() != "text/plain" or m.get_content_charset() != "utf-8":
                fail(f"{name}: content type {m.get_content_type()} {m.get_content_charset()}")
            m.get_content()  # the body decodes
            b = str(m["X-Revuva-Board"])
            if board is None:
                board = b
            elif b != board:
                fail(f"{name}: messages of {board} and {b}")
        if board is None:  # an empty folder: a board without articles
            continue
        if board not in boards:
            fail(f"{name}: board {board!r} not in the listing")
        seen[board] = name
        total += len(msgs)
        want = boards[board]
        if len(msgs) != len(want):
            fail(f"{name}: {len(msgs)} messages, the listing has {len(want)}")
        # The thread tree from In-Reply-To, walked depth first with children in file order.
        ids = [str(m["Message-ID"]) for m in msgs]
        if len(set(ids)) != len(ids):
            fail(f"{name}: Message-IDs repeat")
        index = {i: k for k, i in enumerate(ids)}
        children = {k: [] for k in range(len(msgs))}
        roots = []
        for k, m in enumerate(msgs):
            parent = m["In-Reply-To"]
            if parent is None or str(parent) not in index:
                roots.append(k)
            else:
                p = index[str(parent)]
                children[p].append(k)
                refs = str(m["References"]).split()
                if not refs or refs[-1] != str(parent):
                    fail(f"{name}: References of {ids[k]} do not end with its parent")
        walk = []
        stack = list(reversed(roots))
        while stack:
            k = stack.pop()
            walk.append(k)
            stack.extend(reversed(children[k]))
        if walk != list(range(len(msgs))):
            fail(f"{name}: the threads from In-Reply-To do not give the file order")
        for k, m in enumerate(msgs):
            number = int(ids[k][1:].split(".")[0])
            if number != want[k][0]:
                fail(f"{name}: message {k} is article {number}, the listing has {want[k][0]}")
            parent = m["In-Reply-To"]
            if parent is not None:
                pn = int(str(parent)[1:].split(".")[0])
                if pn != want[k][1]:
                    fail(f"{name}: article {number} answers {pn}, the listing says {want[k][1]}")
            title = want[k][2].strip()
            subject = str(m["Subject"])
            if title and title not in subject:
                fail(f"{name}: subject {subject!r} does not hold the title {title!r}")
    for b in order:
        if boards[b] and b not in seen:
            fail(f"no folder holds board {b!r}")
    print("ok", len(names), total)


main()
