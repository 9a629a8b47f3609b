#!/usr/bin/env bash
# Starts a Firebird 5 server on 127.0.0.1:3052 and a Firebird 6 server on 127.0.0.1:3053 for
# the firebird5 and firebird6 tests. Debian has neither: each runs from a build of Firebird's
# own source (a tarball of an installed prefix, or the prefix itself), unpacked once into
# /var/cache and reused. Idempotent.
#   VELLORAN_FIREBIRD5, VELLORAN_FIREBIRD6  tarball or installed prefix of that server
#       (default: the builds in ../shared/firebird beside the clone, when present)
#   VELLORAN_FB5_ROOT, VELLORAN_FB6_ROOT    where a tarball is unpacked
#       (default /var/cache/velloran-fb5, /var/cache/velloran-fb6)
# A version whose source is missing is left out with a message; under CI that is an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shared="$root/../shared/firebird"
say() { echo "start-firebird5-6-servers: $*"; }
status=0

start() { # version port source root
  local version="$1" port="$2" source="$3" dir="$4"
  if [ -z "$source" ] || [ ! -e "$source" ]; then
    say "no Firebird $version server build: set VELLORAN_FIREBIRD$version to its tarball or prefix"
    if [ -n "${CI:-}" ]; then status=1; fi
    return 0
  fi
  # An installed prefix runs where it is; the tests find it through the root variable.
  if [ -d "$source" ]; then dir="$source"; fi
  FB_PORT="$port" bash "$root/scripts/start-firebird-prefix.sh" "$source" "$dir"
}

first() { local f; for f in "$@"; do [ -e "$f" ] && { echo "$f"; return; }; done; }

start 5 3052 "${VELLORAN_FIREBIRD5:-$(first "$shared"/firebird-5.*.tar.xz)}" \
  "${VELLORAN_FB5_ROOT:-/var/cache/velloran-fb5}"
start 6 3053 "${VELLORAN_FIREBIRD6:-$(first "$shared"/firebird-6.*.tar.xz)}" \
  "${VELLORAN_FB6_ROOT:-/var/cache/velloran-fb6}"
exit "$status"
