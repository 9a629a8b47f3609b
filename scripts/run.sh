#!/usr/bin/env bash
# Sets everything up on a Debian machine, builds, builds the sample database
# (data/employee.fdb) and starts the program on it: the window connects, checks every
# object and shows the document in its Preview page. Without a display it documents the
# sample database with the command line into ./out instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup-packages.sh
source scripts/firebird-group.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target velloran velloran-doc
bash scripts/make-sample-db.sh data
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/src/app/velloran data/employee.fdb --create
fi
echo "No display: documenting the sample database into $root/out"
./build/src/cli/velloran-doc --database "$root/data/employee.fdb" --charset NONE --list
./build/src/cli/velloran-doc --database "$root/data/employee.fdb" --charset NONE \
  --all --domains --indices --output "$root/out"
ls -l "$root/out"
