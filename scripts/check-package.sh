#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, runs the installed
# velloran-doc on the sample database (its outputs must equal the golden files),
# and removes the package again, also when a step fails or is interrupted.
# Safe to run again: a package left by an earlier run of this script is removed
# first; a velloran package installed otherwise is left alone and the check skipped.
# Usage: check-package.sh [BUILD_DIR]   (root, or a user who may sudo)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$build/package"
# Host-wide like the package itself, so a run from another build folder finds it.
marker=/var/tmp/velloran-installed-by-check-package
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another apt run (an unattended upgrade, a second job) holds the lock for a while.
APT=($SUDO apt-get -y -q -o DPkg::Lock::Timeout=300)

installed() {
  dpkg-query -W -f='${Status}' velloran 2>/dev/null | grep -q "install ok installed"
}
remove_ours() {
  if [ -f "$marker" ]; then
    echo "check-package: removing the velloran package"
    "${APT[@]}" purge velloran >/dev/null && rm -f "$marker"
  fi
}

if installed && [ ! -f "$marker" ]; then
  echo "check-package: SKIPPED: a velloran package is installed already (not by this check);" \
    "remove it to run the package check" >&2
  exit 0
fi
remove_ours

echo "check-package: building the package"
mkdir -p "$out"
rm -f "$out"/velloran_*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log" >&2; exit 1; }
debs=("$out"/velloran_*_amd64.deb)
deb=${debs[0]}

work="$(mktemp -d)"
cleanup() {
  status=$?
  remove_ours || status=1
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "check-package: apt-get install $deb"
touch "$marker"
"${APT[@]}" install --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; exit 1; }

/usr/bin/velloran-doc --version
for program in /usr/bin/velloran /usr/bin/velloran-doc; do
  if ldd "$program" | grep "not found"; then
    echo "check-package: $program misses libraries" >&2
    exit 1
  fi
done

# The installed window starts (its Qt plugins are there) and copies the shipped
# CSS to the user's folder; it runs until it is ended here.
config="$work/config"
css="$config/Velloran/Velloran/velloran.css"
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
  timeout -k 5 60 /usr/bin/velloran >"$work/window.log" 2>&1 &
window=$!
for _ in $(seq 120); do
  [ -s "$css" ] && break
  kill -0 "$window" 2>/dev/null || break
  sleep 0.5
done
sleep 1
if ! kill "$window" 2>/dev/null; then
  echo "check-package: the installed window ended by itself:" >&2
  cat "$work/window.log" >&2
  exit 1
fi
wait "$window" 2>/dev/null || true
if ! cmp -s "$css" /usr/share/velloran/velloran.css; then
  echo "check-package: the installed window did not copy the shipped CSS to $config/Velloran/Velloran" >&2
  cat "$work/window.log" >&2
  exit 1
fi
echo "check-package: the installed window started and copied the shipped CSS"

bash "$root/scripts/make-sample-db.sh" "$root/data"
/usr/bin/velloran-doc --database "$root/data/employee.fdb" --charset NONE \
  --descriptions "$root/tests/golden/employee/descriptions.ini" --domains --indices --all \
  --output "$work/doc"
# The golden text of the four first kinds, with the sample's triggers and exceptions
# (new-kinds/) before the closing line, as the command line tests compare it.
expected() {
  python3 - "$root/tests/golden/employee" "$1" <<'PY'
import pathlib, sys
golden, ext = pathlib.Path(sys.argv[1]), sys.argv[2]
text = (golden / f"employee.{ext}").read_bytes()
extra = golden / "new-kinds" / f"employee.{ext}"
if extra.exists():
    closing = b"</body></html>" if ext == "html" else b""
    text = text[:len(text) - len(closing)] + extra.read_bytes() + closing
sys.stdout.buffer.write(text)
PY
}
for ext in html ini sql pas; do
  expected "$ext" > "$work/expected.$ext"
  # GUIDs in the interface code are new on every run.
  sed -E 's/\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}/{GUID}/g' "$work/doc/employee.$ext" |
    cmp -s - "$work/expected.$ext" ||
    { echo "check-package: employee.$ext differs from tests/golden/employee" >&2; exit 1; }
done
echo "check-package: the installed velloran-doc documented data/employee.fdb like the golden files"
