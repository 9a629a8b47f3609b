#!/usr/bin/env python3
"""Parses an HTML file with Python's HTML parser and prints what a browser would take from
it as JSON: the names of the anchors, the targets of the links and every attribute name
that any start tag carries."""
import json
import sys
from html.parser import HTMLParser


class Elements(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.anchors = []
        self.links = []
        self.attributes = set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            self.attributes.add(name)
            if tag == "a" and name == "name":
                self.anchors.append(value)
            if tag == "a" and name == "href":
                self.links.append(value)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    parser = Elements()
    parser.feed(text)
    parser.close()
    print(json.dumps({"anchors": parser.anchors, "links": parser.links,
                      "attributes": sorted(parser.attributes)}))


if __name__ == "__main__":
    main()
