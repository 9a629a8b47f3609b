#!/usr/bin/env bash
# The manual pages render at 80 columns without a warning, velloran-doc(1)'s
# synopsis is what `velloran-doc --help` prints above its option lines and what the
# README shows, and the manual's OPTIONS are the options of those lines, each in a line
# of at most 79 columns; an option of a subcommand is named in the manual's text.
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

full=$("$doc" --help) || { echo "FAIL: velloran-doc --help exits with $?"; fail=1; }
help=$(sed '/^$/,$d' <<<"$full")
option_lines=$(sed '1,/^$/d' <<<"$full")
wide=$(awk 'length > 79' <<<"$full")
if [ -n "$wide" ]; then
  echo "FAIL: --help has lines over 79 columns:"
  echo "$wide"
  fail=1
fi
# An option line starts with its option; the first one there is what it explains.
explained=$(sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p' <<<"$option_lines" | sort -u)
in_synopsis=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
if [ "$explained" != "$in_synopsis" ]; then
  echo "FAIL: the option lines of --help differ from the options of its synopsis:"
  diff <(echo "$in_synopsis") <(echo "$explained")
  fail=1
fi
manual_options=$(MANWIDTH=200 LC_ALL=C man -l "$gen/velloran-doc.1" |
  awk '/^OPTIONS/ {on = 1; next} on && /^[^ ]/ {exit} on' |
  sed -n 's/^       \(--[a-z][a-z-]*\).*/\1/p' | sort -u)
# Options of the subcommands are explained in the manual's SUBCOMMANDS, in its text.
manual_text=$(MANWIDTH=200 LC_ALL=C man -l "$gen/velloran-doc.1")
missing=$(comm -23 <(echo "$explained") <(echo "$manual_options"))
for option in $missing; do
  if ! grep -qF -- "$option" <<<"$manual_text"; then
    echo "FAIL: --help explains $option, the manual does not name it"
    fail=1
  fi
done
extra=$(comm -13 <(echo "$explained") <(echo "$manual_options"))
if [ -n "$extra" ]; then
  echo "FAIL: the manual's OPTIONS hold options --help does not explain: $extra"
  fail=1
fi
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
[ $fail -eq 0 ] && echo "manual pages: no warnings, synopsis and options as --help, synopsis as README"
exit $fail
