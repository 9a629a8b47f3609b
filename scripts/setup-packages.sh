#!/usr/bin/env bash
# Installs the Debian packages Velloran needs to build, run and test.
# Idempotent: packages already installed are skipped; apt-get update runs once.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config libgtest-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libqscintilla2-qt6-dev
  libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  firebird3.0-examples firebird3.0-server
  libqt6svg6 python3 xvfb xauth time strace
  qtkeychain-qt6-dev libqt6keychain1 libsecret-1-0 gnome-keyring libsecret-tools
  dbus dbus-daemon dbus-x11
  dpkg-dev file lintian desktop-file-utils appstream man-db
  debootstrap
  cmark-gfm python3-jsonschema python3-html5lib chromium
  fp-compiler
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-packages: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup-packages: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
