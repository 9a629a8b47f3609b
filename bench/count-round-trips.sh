#!/usr/bin/env bash
# Counts the round trips one velloran-doc binary makes to the Firebird server, on the
# wire: every run goes through round-trip-proxy.py (beside this script), which counts each
# time the client sends after the server last spoke. Prints a markdown table of
# round trips (and connections) per database and output:
#
#   four       the four texts (--output DIR)
#   json       --format json
#   markdown   --format markdown
#   list       --list
#   diff       diff SCHEMA.JSON DATABASE (the schema.json of the json run, so: equal)
#   coverage   coverage DATABASE
#   attach     --info (an attachment and the database's facts)
#
#   bench/count-round-trips.sh --doc PATH [--data DIR] [--tables "1000 5000"]
#       [--cases "four json markdown list diff coverage attach"] [--server-port PORT]
#       [--proxy-port PORT] [--password-file FILE]
#
# Defaults: --data ./build/benchdata (bench-N.fdb made by make-bench-db.py when missing),
# --tables "1000 5000", every case, --server-port 3050, --proxy-port 3072,
# --password-file /etc/firebird/3.0/SYSDBA.password (else $ISC_USER and $ISC_PASSWORD).
# Every output run uses --all --domains --indices. The server gets a private copy of each
# database in a folder of the firebird user under /tmp, removed on exit.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
doc=""
data="build/benchdata"
tables="1000 5000"
cases="four json markdown list diff coverage attach"
server_port=3050
proxy_port=3072
password_file="/etc/firebird/3.0/SYSDBA.password"

die() { echo "count-round-trips: $*" >&2; exit 1; }
note() { echo "count-round-trips: $*" >&2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --doc) doc="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    --tables) tables="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    --server-port) server_port="$2"; shift 2 ;;
    --proxy-port) proxy_port="$2"; shift 2 ;;
    --password-file) password_file="$2"; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "count-round-trips: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ -n "$doc" ] || { echo "count-round-trips: --doc PATH is required (see --help)" >&2; exit 2; }
[ -x "$doc" ] && [ -f "$doc" ] || die "--doc $doc is not an executable file"
doc="$(cd "$(dirname "$doc")" && pwd)/$(basename "$doc")"
for c in $cases; do
  case "$c" in four|json|markdown|list|diff|coverage|attach) ;; *) die "unknown case $c" ;; esac
done

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
listening "$server_port" || die "no Firebird server listens on 127.0.0.1:$server_port"
if listening "$proxy_port"; then die "something already listens on 127.0.0.1:$proxy_port (pass --proxy-port PORT)"; fi
if [ -r "$password_file" ]; then
  # shellcheck disable=SC1090
  user="$(. "$password_file" >/dev/null 2>&1; echo "${ISC_USER:-SYSDBA}")"
  # shellcheck disable=SC1090
  pass="$(. "$password_file" >/dev/null 2>&1; printf '%s' "${ISC_PASSWORD:-}")"
else
  user="${ISC_USER:-SYSDBA}"
  pass="${ISC_PASSWORD:-}"
fi
[ -n "$pass" ] || die "no server password: $password_file is unreadable and \$ISC_PASSWORD is not set"

scratch=""
srv_dir=""
proxy_pid=""
cleanup() {
  if [ -n "$proxy_pid" ]; then
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
  fi
  for d in "$scratch" "$srv_dir"; do
    if [ -n "$d" ]; then rm -rf "$d"; fi
  done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scratch="$(mktemp -d "${TMPDIR:-/tmp}/velloran-round-trips.XXXXXX")"
mkdir -p "$scratch/config"
export XDG_CONFIG_HOME="$scratch/config"
srv_dir="$(mktemp -d /tmp/velloran-round-trips-fb.XXXXXX)"
mkdir -p "$data"
data="$(cd "$data" && pwd)"

python3 "$here/round-trip-proxy.py" "$proxy_port" "$server_port" >"$scratch/proxy.log" 2>&1 &
proxy_pid=$!
for _ in $(seq 1 50); do
  listening "$proxy_port" && break
  kill -0 "$proxy_pid" 2>/dev/null || { cat "$scratch/proxy.log" >&2; proxy_pid=""; die "the proxy ended at once"; }
  sleep 0.2
done
listening "$proxy_port" || die "the proxy does not listen on 127.0.0.1:$proxy_port"

# count_run LABEL COMMAND...: runs the command and prints "ROUND_TRIPS CONNECTIONS" of
# the connections it opened through the proxy. diff exits 1 on differences: only 2 and
# above fail.
count_run() {
  local before after rc=0
  before=$(grep -c '^connection ' "$scratch/proxy.log" || true)
  env "ISC_USER=$user" "ISC_PASSWORD=$pass" "$@" >"$scratch/last.out" 2>"$scratch/last.err" || rc=$?
  if [ "$rc" -ge 2 ]; then
    echo "count-round-trips: failed with exit status $rc: $*" >&2
    cat "$scratch/last.err" >&2
    exit 1
  fi
  # The proxy prints a connection's line when both of its sides have closed.
  for _ in $(seq 1 50); do
    after=$(grep -c '^connection ' "$scratch/proxy.log" || true)
    [ "$after" -gt "$before" ] && break
    sleep 0.1
  done
  sleep 0.3
  tail -n +"$((before + 2))" "$scratch/proxy.log" | awk '/^connection / { rt += $3; n++ } END { print rt + 0, n + 0 }'
}

echo "| Tables | Output | Round trips | Connections |"
echo "|---:|---|---:|---:|"
for n in $tables; do
  src="$data/bench-$n.fdb"
  if [ ! -f "$src" ]; then
    note "making $src"
    python3 "$here/make-bench-db.py" --tables "$n" --output "$data" >&2 || die "make-bench-db.py --tables $n failed"
  fi
  db="$srv_dir/bench-$n.fdb"
  cp "$src" "$db"
  if id firebird >/dev/null 2>&1; then chown -R firebird:firebird "$srv_dir"; fi
  chmod 0770 "$srv_dir"
  chmod 0660 "$db"
  conn=(--server "127.0.0.1/$proxy_port" --database "$db")
  out="$scratch/out"
  for c in $cases; do
    rm -rf "$out"
    case "$c" in
      four) args=("$doc" "${conn[@]}" --all --domains --indices --output "$out") ;;
      json) args=("$doc" "${conn[@]}" --all --domains --indices --format json --output "$out") ;;
      markdown) args=("$doc" "${conn[@]}" --all --domains --indices --format markdown --output "$out") ;;
      list) args=("$doc" "${conn[@]}" --list) ;;
      attach) args=("$doc" "${conn[@]}" --info) ;;
      diff | coverage)
        if [ ! -s "$scratch/schema-$n.json" ]; then
          env "ISC_USER=$user" "ISC_PASSWORD=$pass" "$doc" --server "127.0.0.1/$server_port" --database "$db" \
            --all --domains --indices --format json --output "$scratch/json-$n" >/dev/null 2>&1 ||
            die "the schema.json for diff could not be written"
          mv "$scratch/json-$n/schema.json" "$scratch/schema-$n.json"
          rm -rf "$scratch/json-$n"
        fi
        if [ "$c" = diff ]; then
          args=("$doc" diff "$scratch/schema-$n.json" "$db" --server "127.0.0.1/$proxy_port")
        else
          args=("$doc" coverage "$db" --server "127.0.0.1/$proxy_port")
        fi ;;
    esac
    read -r rt cn < <(count_run "${args[@]}")
    note "$n tables, $c: $rt round trips over $cn connection(s)"
    echo "| $n | $c | $rt | $cn |"
  done
  rm -f "$db"
done
