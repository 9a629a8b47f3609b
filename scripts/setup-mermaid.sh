#!/usr/bin/env bash
# Installs the Mermaid command line (with Debian's chromium as its browser) into a
# cache folder outside the repository, for the tests that check Mermaid diagrams.
# Idempotent: does nothing when mmdc and its browser configuration are present.
# Folder: $VELLORAN_NPM_DIR, default /var/cache/velloran-npm.
set -euo pipefail
dir="${VELLORAN_NPM_DIR:-/var/cache/velloran-npm}"
config="$dir/puppeteer-config.json"
if [ -x "$dir/node_modules/.bin/mmdc" ] && [ -f "$config" ]; then
  echo "setup-mermaid: present in $dir"
  exit 0
fi
if ! command -v npm >/dev/null; then
  # Debian ships npm apart from nodejs; a machine with another nodejs has its own npm.
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
for tool in npm /usr/bin/chromium; do
  if ! command -v "$tool" >/dev/null; then
    echo "setup-mermaid: $tool is missing (run scripts/setup-packages.sh)" >&2
    exit 1
  fi
done
mkdir -p "$dir"
cd "$dir"
[ -f package.json ] || echo '{"name":"velloran-test-tools","private":true}' >package.json
# npm cannot download a browser here; puppeteer drives Debian's chromium instead.
PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error \
  @mermaid-js/mermaid-cli puppeteer
# Root needs --no-sandbox.
printf '{"executablePath":"/usr/bin/chromium","args":["--no-sandbox"]}\n' >"$config.tmp"
mv "$config.tmp" "$config"
echo "setup-mermaid: installed in $dir"
