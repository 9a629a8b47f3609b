#!/usr/bin/env bash
# Sets everything up on a Debian machine, builds, builds the sample database and
# documents it with the command line into ./out (the embedded engine: no server).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target velloran-doc
bash scripts/make-sample-db.sh data
./build/src/cli/velloran-doc --database "$root/data/employee.fdb" --list
