#!/usr/bin/env python3
"""Parses an HTML file with Python's HTML parser and prints what it found as JSON: the
start tags of tables, rows, cells and headings, the end tags of tables, and the largest
depth of tables open at once (a table opened inside a cell would show here)."""
import json
import sys
from html.parser import HTMLParser


class Counter(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.counts = {"table": 0, "tr": 0, "td": 0, "h3": 0, "/table": 0, "depth": 0}
        self.open_tables = 0

    def handle_starttag(self, tag, attrs):
        if tag in self.counts:
            self.counts[tag] += 1
        if tag == "table":
            self.open_tables += 1
            self.counts["depth"] = max(self.counts["depth"], self.open_tables)

    def handle_endtag(self, tag):
        if tag == "table":
            self.counts["/table"] += 1
            self.open_tables -= 1


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    counter = Counter()
    counter.feed(text)
    counter.close()
    print(json.dumps(counter.counts, sort_keys=True))


if __name__ == "__main__":
    main()
