#!/usr/bin/env bash
# Builds the sample database employee.fdb (dialect 3) from the Firebird examples
# package into the folder given (default: ./data). Rebuilds only when missing.
set -euo pipefail
out_dir="${1:-$(dirname "$0")/../data}"
mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
db="$out_dir/employee.fdb"
src=/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz
if [ -f "$db" ]; then
  exit 0
fi
if [ ! -f "$src" ]; then
  echo "make-sample-db: $src is missing (package firebird3.0-examples)" >&2
  exit 1
fi
tmp="$out_dir/.employee-build.$$.fdb"
rm -f "$tmp"
# Point the script's CREATE DATABASE at a temporary file, rename when complete.
zcat "$src" | sed "s|create database 'employee.fdb'|create database '$tmp'|" \
  | isql-fb -q -b >/dev/null
mv "$tmp" "$db"
echo "make-sample-db: built $db"
