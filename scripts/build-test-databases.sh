#!/usr/bin/env bash
# Builds every test database into the folder given: the sample employee.fdb and
# one NAME.fdb per tests/fixtures/NAME.sql. A fixture names its own file as '@DB@'
# in its CREATE DATABASE line (so it chooses its dialect and character set).
# Always rebuilds the fixtures, so tests start from the SQL as committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out_dir="${1:?usage: build-test-databases.sh OUT_DIR}"
mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
"$here/make-sample-db.sh" "$out_dir"
for sql in "$here"/../tests/fixtures/*.sql; do
  [ -e "$sql" ] || continue
  name="$(basename "$sql" .sql)"
  db="$out_dir/$name.fdb"
  rm -f "$db"
  if ! sed "s|@DB@|$db|g" "$sql" | isql-fb -q -b -ch UTF8 >"$out_dir/$name.log" 2>&1; then
    echo "build-test-databases: $name.sql failed:" >&2
    cat "$out_dir/$name.log" >&2
    exit 1
  fi
done
echo "build-test-databases: done in $out_dir"
