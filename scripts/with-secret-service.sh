#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring (the Secret
# Service), its keyring in a temporary folder, so that tests keep passwords as on a desktop
# without touching the user's own keyring. Usage: scripts/with-secret-service.sh COMMAND...
set -euo pipefail
if [ "${1:-}" = "--inside" ]; then
  shift
  # --unlock reads the keyring's password from stdin and creates the keyring when missing.
  printf '%s' velloran-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"
fi
keyring_home="$(mktemp -d)"
trap 'rm -rf "$keyring_home"' EXIT
# dbus-run-session ends the bus with the command, and gnome-keyring-daemon with the bus.
XDG_DATA_HOME="$keyring_home/data" XDG_CACHE_HOME="$keyring_home/cache" \
  dbus-run-session -- "$0" --inside "$@"
