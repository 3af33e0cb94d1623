#!/usr/bin/env python3
"""An independent count for the search: reads every article's bytes back from the logs at the
places the listing (revuva --list) gives, converts them to Unicode, folds with NFKC and lower
case, and counts the articles holding every word (and the occurrences in them).

    search_count.py LISTING [--board NAME] WORD...
Prints "ARTICLES OCCURRENCES"."""
import sys
import unicodedata


def fold(s):
    return unicodedata.normalize("NFKC", s).lower()


def main():
    args = sys.argv[1:]
    listing = args.pop(0)
    board = None
    if args and args[0] == "--board":
        board = args[1]
        args = args[2:]
    words = [fold(w) for w in args]
    files = {}
    articles = occurrences = 0
    cur = None
    with open(listing, encoding="utf-8", errors="replace") as f:
        for line in f:
            p = line.rstrip("\n").split("\t")
            if p[0] == "B":
                cur = p[1]
                continue
            if p[0] != "A" or (board is not None and cur != board):
                continue
            offset, length, log = int(p[4]), int(p[5]), p[7]
            if log not in files:
                files[log] = open(log, "rb").read()
            text = fold(files[log][offset:offset + length].decode("cp932", errors="replace"))
            if all(w in text for w in words):
                articles += 1
                occurrences += sum(text.count(w) for w in words)
    print(articles, occurrences)


main()
