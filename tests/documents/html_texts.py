#!/usr/bin/env python3
"""Parses an HTML file as a browser does (html5lib) and prints what it found as JSON: the tag
of every element in the body, the text of every heading and cell (line breaks as "\\n"), the
in-document link targets, the anchor names, and the number of parse errors besides the
unknown HTML 4.01 doctype."""
import json
import sys

import html5lib


def text_of(element):
    parts = [element.text or ""]
    for child in element:
        parts.append("\n" if child.tag == "br" else text_of(child))
        parts.append(child.tail or "")
    return "".join(parts)


def main():
    parser = html5lib.HTMLParser(namespaceHTMLElements=False)
    with open(sys.argv[1], "rb") as f:
        document = parser.parse(f.read(), transport_encoding="utf-8")
    body = document.find("body")
    result = {
        "tags": sorted({e.tag for e in body.iter()}),
        "texts": [text_of(e) for e in body.iter() if e.tag in ("h3", "td")],
        "hrefs": [e.get("href") for e in body.iter("a") if e.get("href")],
        "names": [e.get("name") for e in body.iter("a") if e.get("name")],
        "errors": len([e for e in parser.errors if e[1] != "unknown-doctype"]),
    }
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
