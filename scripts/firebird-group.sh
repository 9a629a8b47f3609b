# Sourced by run.sh and test.sh after the packages are installed. Firebird's
# embedded engine keeps its lock files in /tmp/firebird, which only the firebird
# group may use: a user outside it is added, and the calling script re-runs
# itself with that group (no new login needed).
if [ "$(id -u)" -ne 0 ] && ! id -nG | tr ' ' '\n' | grep -qx firebird; then
  if ! getent group firebird | cut -d: -f4 | tr ',' '\n' | grep -qx "$(id -un)"; then
    echo "Adding $(id -un) to the firebird group (embedded engine lock files)"
    sudo usermod -aG firebird "$(id -un)"
  fi
  exec sg firebird -c "$(printf '%q ' bash "$0" "$@")"
fi
