#!/usr/bin/env bash
# Sets everything up on a Debian machine, builds, and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup-packages.sh
bash scripts/setup-mermaid.sh
# The Mermaid checks skip locally when the tools are missing; here they must run.
export VELLORAN_REQUIRE_MERMAID=1
source scripts/firebird-group.sh
bash scripts/start-firebird-server.sh
# Firebird 4 on 127.0.0.1:3051 for the firebird4 tests (a trixie chroot, built once).
bash scripts/start-firebird4-server.sh
# Firebird 5 on 127.0.0.1:3052 and Firebird 6 on :3053 for the firebird5 and firebird6 tests,
# from the server builds beside the clone (or VELLORAN_FIREBIRD5 / VELLORAN_FIREBIRD6).
bash scripts/start-firebird5-6-servers.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# Widget and preview tests need no display.
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
# Passwords are kept in a private Secret Service (gnome-keyring in its own D-Bus session).
bash scripts/with-secret-service.sh ctest --test-dir build --output-on-failure "$@"
# The Debian package, installed and used as a user would, then removed.
bash scripts/check-package.sh build
