#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it: lintian reports no error,
# the files land in the installed layout, and Depends carries the libraries
# the binaries link plus the embedded engine.
# Usage: check-deb.sh BUILD_DIR OUT_DIR
set -uo pipefail
build=$1 out=$2
missing=()
command -v lintian >/dev/null || missing+=("lintian (package lintian)")
command -v dpkg-shlibdeps >/dev/null || missing+=("dpkg-shlibdeps (package dpkg-dev)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]}"
  exit 77
fi
rm -rf "$out"
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out.log" 2>&1); then
  echo "FAIL: cpack -G DEB"
  cat "$out.log"
  exit 1
fi
debs=("$out"/velloran_*_amd64.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "FAIL: no velloran_*_amd64.deb in $out"; ls "$out"; exit 1; }
fail=0

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/velloran ./usr/bin/velloran-doc \
  ./usr/share/applications/velloran.desktop \
  ./usr/share/icons/hicolor/scalable/apps/velloran.svg \
  ./usr/share/metainfo/org.velloran.Velloran.metainfo.xml \
  ./usr/share/man/man1/velloran.1.gz ./usr/share/man/man1/velloran-doc.1.gz \
  ./usr/share/bash-completion/completions/velloran-doc \
  ./usr/share/velloran/velloran.css \
  ./usr/share/doc/velloran/copyright ./usr/share/doc/velloran/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || { echo "FAIL: the package lacks $path"; fail=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for dep in firebird3.0-server-core libfbclient2 libqt6core6 libqt6webenginewidgets6 libqt6svg6 \
  libqt6keychain1 libsecret-1-0; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $dep: $depends"; fail=1; }
done

# Errors fail; the accepted warnings are listed in the README ("Install").
lintian --fail-on error --no-tag-display-limit "$deb" || { echo "FAIL: lintian reports errors"; fail=1; }
[ $fail -eq 0 ] && echo "package: $(basename "$deb") checked"
exit $fail
