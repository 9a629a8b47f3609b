#!/usr/bin/env bash
# Starts the Firebird server on 127.0.0.1:3050 when nothing listens there yet
# (machines without an init system do not start it on installation).
set -euo pipefail
listening() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if listening; then
  echo "start-firebird-server: already listening on 127.0.0.1:3050"
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO /usr/sbin/fbguard -daemon -forever
for _ in $(seq 1 40); do
  if listening; then
    echo "start-firebird-server: listening on 127.0.0.1:3050"
    exit 0
  fi
  sleep 0.5
done
echo "start-firebird-server: the server did not start" >&2
exit 1
