#!/usr/bin/env bash
# The bash completion of velloran-doc offers what the program accepts: every
# option of --help, the dialects, Firebird's character set names (compared with
# a real database's RDB$CHARACTER_SETS when isql-fb is there), files and folders.
# Usage: check-completion.sh COMPLETION_FILE VELLORAN_DOC
set -uo pipefail
completion=$1 doc=$2
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sub dir" "$work/out"
touch "$work/employee.fdb" "$work/style.css"
cd "$work"

# Prints the completions for the words given, the last being the one completed,
# sorted, one a line.
complete_words() {
  COMP_WORDS=(velloran-doc "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _velloran_doc 2>/dev/null
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}
lines() { printf '%s\n' "$@" | sort; }

options=$("$doc" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
fail=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"
    diff <(echo "$2") <(echo "$3")
    fail=1
  fi
}
# apply-descriptions' --dry-run is in --help too.
check "options are those of --help" "$options" \
  "$( (complete_words --; complete_words apply-descriptions --) | sort -u)"
check "options after other options" "$(lines --database --descriptions --dialect --domains)" \
  "$(complete_words --all --d)"
check "dialects" "$(lines 1 3)" "$(complete_words --database x --dialect '')"
# The formats come from the program that is completed.
formats=$("$doc" --help | sed -n 's/.*--format \([a-z|]*\).*/\1/p' | head -n 1 | tr '|' '\n' | sort)
check "--help names formats" "yes" "$([ -n "$formats" ] && echo yes)"
check "formats are those of --help" "$formats" \
  "$(PATH=$(dirname "$doc"):$PATH complete_words --all --format '')"
check "formats by prefix" "json" "$(PATH=$(dirname "$doc"):$PATH complete_words --format j)"
check "character set by prefix, any case" "UTF8" "$(complete_words --charset utf)"
check "database takes files and folders" "$(lines employee.fdb out style.css 'sub dir')" \
  "$(complete_words --database '')"
check "css by prefix" "style.css" "$(complete_words --css st)"
check "output takes folders only, blanks kept" "$(lines out 'sub dir')" \
  "$(complete_words --output '')"
check "nothing to offer for a server" "" "$(complete_words --server '')"
check "subcommands as the first word" "$(lines diff coverage apply-descriptions)" \
  "$(complete_words '')"
check "apply-descriptions: options are those of its --help" \
  "$("$doc" apply-descriptions --help | grep -o -- '--[a-z][a-z-]*' | sort -u)" \
  "$(complete_words apply-descriptions --)"
check "apply-descriptions: a descriptions file" "employee.fdb" \
  "$(complete_words apply-descriptions --descriptions em)"
check "apply-descriptions: no positional argument" "" "$(complete_words apply-descriptions '')"
# diff and coverage share one usage text.
check "diff and coverage: options are those of their --help" \
  "$("$doc" diff --help | grep -o -- '--[a-z][a-z-]*' | grep -vx -- '--new-' | sort -u)" \
  "$( (complete_words diff --; complete_words coverage --) | sort -u)"
check "diff: sides are files" "employee.fdb" "$(complete_words diff em)"
check "coverage: a new dialect is no option" "" "$(complete_words coverage --new-d)"

# The embedded engine makes a throw-away database in half a second.
if ! command -v isql-fb >/dev/null; then
  echo "note: isql-fb missing (package firebird3.0-utils); character set list not compared"
elif ! listed=$(printf "create database '%s';\nset heading off;\nselect trim(rdb\$character_set_name) from rdb\$character_sets;\n" \
  "$work/cs.fdb" | isql-fb -q -b 2>&1); then
  echo "note: isql-fb cannot create a database here (not in the firebird group?); character set list not compared:"
  echo "$listed"
else
  check "character sets are RDB\$CHARACTER_SETS" "$(sed -e 's/[[:space:]]*$//' -e '/^$/d' <<<"$listed" | sort)" \
    "$(complete_words --charset '')"
fi
[ $fail -eq 0 ] && echo "completion: all cases pass"
exit $fail
