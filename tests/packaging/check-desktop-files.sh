#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators.
# Usage: check-desktop-files.sh METAINFO DESKTOP_ENTRY
set -uo pipefail
metainfo=$1 desktop=$2
missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (package desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (package appstream)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]}"
  exit 77
fi
fail=0
desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate $desktop"; fail=1; }
appstreamcli validate --no-net --explain "$metainfo" || { echo "FAIL: appstreamcli validate $metainfo"; fail=1; }
# The metadata must name the desktop entry that is installed.
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  { echo "FAIL: $metainfo does not launch $(basename "$desktop")"; fail=1; }
exit $fail
