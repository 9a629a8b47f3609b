#!/usr/bin/env bash
# The manual pages render at 80 columns without a warning, and velloran-doc(1)'s
# synopsis is what `velloran-doc --help` prints and what the README shows.
# Usage: check-manual-pages.sh GENERATED_DIR VELLORAN_DOC README
set -uo pipefail
gen=$1 doc=$2 readme=$3
if ! command -v man >/dev/null; then
  echo "SKIP: man is not installed (package man-db)"
  exit 77
fi
fail=0
for page in "$gen/velloran.1" "$gen/velloran-doc.1"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: $(basename "$page") renders with warnings:"
    echo "$warnings"
    fail=1
  fi
done

help=$("$doc" --help) || { echo "FAIL: velloran-doc --help exits with $?"; fail=1; }
# The rendered section from the SYNOPSIS heading to the next heading, unindented.
synopsis=$(MANWIDTH=200 LC_ALL=C man -l "$gen/velloran-doc.1" |
  awk '/^SYNOPSIS/ {on = 1; next} on && /^[^ ]/ {exit} on' |
  sed -e 's/^       //' -e '/^$/d')
if [ "$synopsis" != "$help" ]; then
  echo "FAIL: the manual's synopsis differs from --help:"
  diff <(echo "$help") <(echo "$synopsis")
  fail=1
fi

# The README shows the same lines as an indented code block.
if ! python3 - "$readme" "$help" <<'PY'; then
import sys
readme = open(sys.argv[1], encoding="utf-8").read()
block = "".join("    " + line + "\n" for line in sys.argv[2].splitlines())
sys.exit(0 if block in readme else 1)
PY
  echo "FAIL: README.md does not show the synopsis of --help as a code block"
  fail=1
fi
[ $fail -eq 0 ] && echo "manual pages: no warnings, synopsis as --help and README"
exit $fail
