#!/usr/bin/env bash
# Starts a Firebird 4 server on 127.0.0.1:3051 for the firebird4 tests.
# Debian 12 ships only Firebird 3, so the server runs in a Debian 13 (trixie)
# chroot kept outside the clone and reused on later runs; the host's Firebird 3
# on port 3050 is left alone. Idempotent: each step is skipped when done.
#   VELLORAN_FB4_ROOT   chroot folder (default /var/cache/velloran-fb4)
#   VELLORAN_FB4_MIRROR Debian mirror (default: the one the host's apt uses)
set -euo pipefail

DIR="${VELLORAN_FB4_ROOT:-/var/cache/velloran-fb4}"
PORT=3051
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
say() { echo "start-firebird4-server: $*"; }

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=VELLORAN_FB4_ROOT,VELLORAN_FB4_MIRROR bash "$0" "$@"
fi

host_mirror() {
  local url
  url="$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
    grep -v security | head -n1 | tr -d ' ')"
  echo "${url:-http://deb.debian.org/debian}"
}

# A chroot whose debootstrap or package installation was cut short is rebuilt.
unmount_all() {
  for m in "$DIR/dev" "$DIR/proc"; do
    if mountpoint -q "$m"; then umount -l "$m"; fi
  done
}

mount_system() {
  mountpoint -q "$DIR/proc" || mount -t proc proc "$DIR/proc"
  mountpoint -q "$DIR/dev" || mount --bind /dev "$DIR/dev"
}

if [ ! -f "$DIR/.velloran-ready" ]; then
  if listening; then
    say "port $PORT is taken by a server that is not ours" >&2
    exit 1
  fi
  MIRROR="${VELLORAN_FB4_MIRROR:-$(host_mirror)}"
  export DEBIAN_FRONTEND=noninteractive
  if ! command -v debootstrap >/dev/null; then
    apt-get update -q
    apt-get install -y -q --no-install-recommends debootstrap
  fi
  if [ ! -f "$DIR/.velloran-bootstrapped" ]; then
    unmount_all
    rm -rf --one-file-system "$DIR"
    mkdir -p "$DIR"
    say "building a trixie chroot in $DIR from $MIRROR (a few minutes, about 500 MB)"
    debootstrap --variant=minbase trixie "$DIR" "$MIRROR"
    touch "$DIR/.velloran-bootstrapped"
  fi
  echo "deb $MIRROR trixie main" >"$DIR/etc/apt/sources.list"
  cp /etc/resolv.conf "$DIR/etc/resolv.conf" 2>/dev/null || true
  # The server package's set-up script generates the SYSDBA password from /proc.
  mount_system
  chroot "$DIR" env DEBIAN_FRONTEND=noninteractive dpkg --configure -a
  chroot "$DIR" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  chroot "$DIR" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends firebird4.0-server firebird4.0-utils
  chroot "$DIR" apt-get clean
  touch "$DIR/.velloran-ready"
fi

if listening; then
  say "already listening on 127.0.0.1:$PORT"
  exit 0
fi

mount_system
# Without the host names the server cannot resolve its bind address and exits.
cp /etc/hosts "$DIR/etc/hosts"

conf="$DIR/etc/firebird/4.0"
set_conf() { # file key value: the setting, once, in place of any earlier (or commented) one
  local file="$1" key="$2" value="$3"
  sed -i -E "/^[#[:space:]]*$key[[:space:]]*=/d" "$file"
  echo "$key = $value" >>"$file"
}
set_conf "$conf/service-port.conf" RemoteServicePort "$PORT"
set_conf "$conf/firebird.conf" RemoteBindAddress 127.0.0.1
# Test databases are created through the server under /data in the chroot.
mkdir -p "$DIR/data"
chmod 1777 "$DIR/data"

chroot "$DIR" /usr/sbin/fbguard -daemon -forever
for _ in $(seq 1 60); do
  if listening; then
    say "listening on 127.0.0.1:$PORT (SYSDBA password in $conf/SYSDBA.password)"
    exit 0
  fi
  sleep 0.5
done
say "the server did not start; see $DIR/usr/lib/x86_64-linux-gnu/firebird/4.0/firebird4.0.log" >&2
exit 1
