#!/usr/bin/env bash
# Times the outputs that come from the read schema (the four texts, --format json and
# --format markdown) for one velloran-doc binary, or two side by side, and prints a
# markdown table of medians with their ratios:
#
#   (1) through the embedded engine, on the 5,000-table database: the four texts,
#       --format json and --format markdown (on disk, and again into a tmpfs, so that
#       the difference shows what creating the Markdown files costs), with wall time
#       and peak resident memory (/usr/bin/time -f %M);
#   (2) through the Firebird server on loopback, behind delay-proxy.py adding a
#       round-trip time, on the 1,000-table database: the four texts and --format json,
#       each run cut off after --timeout seconds (shown as "> N s").
#
#   bench/run-model-bench.sh --doc PATH [--before PATH] [--data DIR] [--scratch DIR]
#       [--tmpfs DIR] [--embedded-tables N] [--server-tables N] [--runs N]
#       [--server-runs N] [--rtt MS] [--timeout SECONDS] [--server-port PORT]
#       [--proxy-port PORT] [--proxy-script PATH] [--password-file FILE]
#       [--no-embedded] [--no-server]
#
# Defaults: --data ./build/benchdata, --scratch ${TMPDIR:-/tmp}, --tmpfs /dev/shm,
# --embedded-tables 5000, --server-tables 1000, --runs 5, --server-runs 3, --rtt 20,
# --timeout 400, --server-port 3050, --proxy-port 3071, --proxy-script
# ../shared/tools/delay-proxy.py beside the checkout, --password-file
# /etc/firebird/3.0/SYSDBA.password (else $ISC_USER and $ISC_PASSWORD). Missing
# databases are made by bench/make-bench-db.py (5,000 tables: some minutes). The two
# binaries run in turn (the order swapped every round), after one untimed run each
# (through the server: of the four texts, without the delay).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
doc=""
before=""
data="build/benchdata"
scratch_parent="${TMPDIR:-/tmp}"
tmpfs_parent="/dev/shm"
emb_tables=5000
srv_tables=1000
runs=5
srv_runs=3
rtt=20
cap=400
server_port=3050
proxy_port=3071
proxy_script="$repo/../shared/tools/delay-proxy.py"
password_file="/etc/firebird/3.0/SYSDBA.password"
do_embedded=1
do_server=1

die() { echo "run-model-bench: $*" >&2; exit 1; }
note() { echo "run-model-bench: $*" >&2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --doc) doc="$2"; shift 2 ;;
    --before) before="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    --scratch) scratch_parent="$2"; shift 2 ;;
    --tmpfs) tmpfs_parent="$2"; shift 2 ;;
    --embedded-tables) emb_tables="$2"; shift 2 ;;
    --server-tables) srv_tables="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --server-runs) srv_runs="$2"; shift 2 ;;
    --rtt) rtt="$2"; shift 2 ;;
    --timeout) cap="$2"; shift 2 ;;
    --server-port) server_port="$2"; shift 2 ;;
    --proxy-port) proxy_port="$2"; shift 2 ;;
    --proxy-script) proxy_script="$2"; shift 2 ;;
    --password-file) password_file="$2"; shift 2 ;;
    --no-embedded) do_embedded=0; shift ;;
    --no-server) do_server=0; shift ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-model-bench: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

[ -n "$doc" ] || { echo "run-model-bench: --doc PATH is required (see --help)" >&2; exit 2; }
for v in emb_tables srv_tables runs srv_runs rtt cap server_port proxy_port; do
  [[ "${!v}" =~ ^[0-9]+$ ]] && [ "${!v}" -gt 0 ] || die "--${v//_/-} needs a positive whole number, not '${!v}'"
done
[ -x "$doc" ] && [ -f "$doc" ] || die "--doc $doc is not an executable file"
doc="$(cd "$(dirname "$doc")" && pwd)/$(basename "$doc")"
if [ -n "$before" ]; then
  [ -x "$before" ] && [ -f "$before" ] || die "--before $before is not an executable file"
  before="$(cd "$(dirname "$before")" && pwd)/$(basename "$before")"
fi
[ -x /usr/bin/time ] || die "/usr/bin/time not found (Debian package time)"
command -v timeout >/dev/null || die "timeout not found (coreutils)"
command -v python3 >/dev/null || die "python3 not found"

mkdir -p "$data"
data="$(cd "$data" && pwd)"
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || die "--scratch $scratch_parent is not a writable folder"

# The binaries by key: "new" is --doc, "before" the optional --before.
keys=(new)
declare -A bin=([new]="$doc") label=([new]="velloran-doc")
if [ -n "$before" ]; then keys=(new before); bin[before]="$before"; label=([new]="new" [before]="before"); fi

scratch=""
tmpfs_dir=""
srv_dir=""
proxy_pid=""
cleanup() {
  if [ -n "$proxy_pid" ]; then
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
  fi
  for d in "$scratch" "$tmpfs_dir" "$srv_dir"; do
    if [ -n "$d" ]; then rm -rf "$d"; fi
  done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scratch="$(mktemp -d "$scratch_parent/velloran-model-bench.XXXXXX")"
mkdir -p "$scratch/res" "$scratch/config"
if [ "$(stat -f -c %T "$scratch")" = tmpfs ]; then
  note "warning: the scratch folder $scratch is on a tmpfs, so 'on disk' is not (pass --scratch DIR)"
fi
# Set so that velloran-doc never reads the user's settings for a password.
export XDG_CONFIG_HOME="$scratch/config"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

make_db() { # N: path of the N-table database, made when missing
  local db="$data/bench-$1.fdb"
  if [ ! -f "$db" ]; then
    note "making $db (5,000 tables take some minutes)"
    python3 "$here/make-bench-db.py" --tables "$1" --output "$data" >&2 || die "make-bench-db.py --tables $1 failed"
  fi
  echo "$db"
}

# Output checks: a run that exits 0 but leaves no output is no figure.
check_output() { # KIND DIR
  case "$1" in
    four) [ "$(find "$2" -maxdepth 1 -type f \( -name '*.html' -o -name '*.ini' -o -name '*.sql' -o -name '*.pas' \) | wc -l)" -eq 4 ] ;;
    json) [ -s "$2/schema.json" ] ;;
    markdown) [ -s "$2/README.md" ] ;;
  esac
}

format_args() { # KIND
  case "$1" in
    four) ;;
    json) echo "--format json" ;;
    markdown) echo "--format markdown" ;;
  esac
}

# run_once KEY CASE KIND OUTDIR TIMED CONN...: one run of binary KEY with output KIND
# into OUTDIR (emptied first, and the disk's dirty pages written out, so that the last
# run's write-back does not fall into this one), under the variables in run_env.
# TIMED=1 appends the wall time (or T when cut off at the timeout) to
# res/KEY.CASE.time and the peak memory in KB to .mem. Returns 3 when cut off.
run_env=()
run_once() {
  local key="$1" case_="$2" kind="$3" out="$4" timed="$5"; shift 5
  local start end rc=0 mem
  rm -rf "$out"
  sync
  start=$(date +%s%N)
  # shellcheck disable=SC2046
  env "${run_env[@]}" /usr/bin/time -f "%M" -o "$scratch/last.mem" \
    timeout --foreground -k 10 "$cap" "${bin[$key]}" "$@" --all --domains --indices \
    $(format_args "$kind") --output "$out" >"$scratch/last.out" 2>"$scratch/last.err" || rc=$?
  end=$(date +%s%N)
  mem=$(tail -n 1 "$scratch/last.mem")
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    if [ "$timed" = 1 ]; then
      echo T >>"$scratch/res/$key.$case_.time"
      echo "$mem" >>"$scratch/res/$key.$case_.mem"
    fi
    note "  $key $case_: cut off after $cap s"
    return 3
  fi
  if [ "$rc" -ne 0 ]; then
    echo "run-model-bench: $key ($case_) failed with exit status $rc: ${bin[$key]} $* --output $out" >&2
    cat "$scratch/last.err" >&2
    exit 1
  fi
  check_output "$kind" "$out" || die "$key ($case_) exited 0 but wrote no $kind output into $out"
  if [ "$timed" = 1 ]; then
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e9 }' >>"$scratch/res/$key.$case_.time"
    echo "$mem" >>"$scratch/res/$key.$case_.mem"
    note "  $key $case_: $(tail -n 1 "$scratch/res/$key.$case_.time") s, $((mem / 1024)) MB"
  fi
  # What the output holds, from the last run of each binary.
  echo "$(find "$out" -type f | wc -l) $(du -sb "$out" | cut -f1)" >"$scratch/res/$key.$case_.size"
  return 0
}

# bench_case CASE KIND OUTDIR COUNT WARM CONN...: with WARM=1 one untimed run per
# binary, then COUNT rounds of one timed run each, the order swapped every round. A
# binary cut off at the timeout gets no further runs of this case (they would be cut
# off too).
bench_case() {
  local case_="$1" kind="$2" out="$3" count="$4" warm="$5"; shift 5
  local -A stopped=()
  local key i order
  note "$case_: $([ "$warm" = 1 ] && echo "one untimed run each, then ")$count rounds"
  if [ "$warm" = 1 ]; then
    for key in "${keys[@]}"; do
      run_once "$key" "$case_" "$kind" "$out" 0 "$@" || stopped[$key]=1
    done
  fi
  for ((i = 0; i < count; i++)); do
    order=("${keys[@]}")
    if [ $((i % 2)) -eq 1 ] && [ "${#keys[@]}" -eq 2 ]; then order=(before new); fi
    for key in "${order[@]}"; do
      if [ -n "${stopped[$key]:-}" ]; then
        # The untimed run was cut off: count it, as every timed run would be.
        if [ ! -f "$scratch/res/$key.$case_.time" ]; then
          echo T >>"$scratch/res/$key.$case_.time"
          tail -n 1 "$scratch/last.mem" >>"$scratch/res/$key.$case_.mem"
        fi
        continue
      fi
      run_once "$key" "$case_" "$kind" "$out" 1 "$@" || stopped[$key]=1
    done
  done
  rm -rf "$out"
}

# Prints "MEDIAN MIN MAX BOUND" of a .time or .mem file, T read as over the timeout;
# BOUND is 1 when the median is only a lower bound (a run over the timeout in it).
stats() {
  sort -g <(sed "s/^T\$/1e18/" "$1") | awk -v cap="$cap" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "nan nan nan 0"; exit }
      if (NR % 2) { a = v[(NR + 1) / 2]; b = a } else { a = v[NR / 2]; b = v[NR / 2 + 1] }
      bound = (b >= 1e17)
      if (a >= 1e17) a = cap
      if (b >= 1e17) b = cap
      hi = (v[NR] >= 1e17) ? cap : v[NR]
      print (a + b) / 2, v[1], hi, bound
    }'
}

time_cell() { # FILE
  [ -f "$1" ] || { echo "–"; return; }
  read -r m lo hi bound < <(stats "$1")
  awk -v m="$m" -v lo="$lo" -v hi="$hi" -v b="$bound" -v cap="$cap" 'BEGIN {
    if (b) { printf "> %.0f s", m; exit }
    r = (hi >= cap) ? sprintf("%.2f to > %.0f", lo, cap) : sprintf("%.2f–%.2f", lo, hi)
    printf "%.2f s (%s)", m, r }'
}

mem_cell() { # FILE
  [ -f "$1" ] || { echo "–"; return; }
  read -r m _ _ _ < <(stats "$1")
  awk -v m="$m" 'BEGIN { printf "%.0f MB", m / 1024 }'
}

# ratio_cell A B: median A / median B, with the direction of a bound kept.
ratio_cell() {
  [ -f "$1" ] && [ -f "$2" ] || { echo "–"; return; }
  local ma ba mb bb
  read -r ma _ _ ba < <(stats "$1")
  read -r mb _ _ bb < <(stats "$2")
  awk -v a="$ma" -v b="$mb" -v ba="$ba" -v bb="$bb" 'BEGIN {
    if (ba && bb) { print "?"; exit }
    if (b <= 0) { print "–"; exit }
    printf "%s%.2f", ba ? "> " : (bb ? "< " : ""), a / b }'
}

size_note() { # FILE: "N files, X MB"
  [ -f "$1" ] || { echo "–"; return; }
  read -r n bytes <"$1"
  awk -v n="$n" -v b="$bytes" 'BEGIN { printf "%d file%s, %.1f MB", n, (n == 1) ? "" : "s", b / 1048576 }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
started="$(date '+%Y-%m-%d %H:%M %Z')"
load_start="$(load)"

# (1) The embedded engine.
if [ "$do_embedded" = 1 ]; then
  emb_db="$(make_db "$emb_tables")"
  have_tmpfs=0
  if [ -d "$tmpfs_parent" ] && [ "$(stat -f -c %T "$tmpfs_parent")" = tmpfs ] && [ -w "$tmpfs_parent" ]; then
    tmpfs_dir="$(mktemp -d "$tmpfs_parent/velloran-model-bench.XXXXXX")"
    have_tmpfs=1
  else
    note "warning: $tmpfs_parent is no writable tmpfs; the Markdown output's file writing is not measured apart"
  fi
  # The embedded engine does not check the password.
  run_env=("ISC_USER=${ISC_USER:-SYSDBA}" "ISC_PASSWORD=${ISC_PASSWORD:-masterkey}")
  note "embedded engine, $emb_db, $runs runs"
  bench_case emb-four four "$scratch/out" "$runs" 1 --database "$emb_db"
  bench_case emb-json json "$scratch/out" "$runs" 1 --database "$emb_db"
  bench_case emb-md markdown "$scratch/out" "$runs" 1 --database "$emb_db"
  if [ "$have_tmpfs" = 1 ]; then
    bench_case emb-md-tmpfs markdown "$tmpfs_dir/out" "$runs" 1 --database "$emb_db"
  fi
fi

# (2) The server, behind the delay proxy.
if [ "$do_server" = 1 ]; then
  srv_src="$(make_db "$srv_tables")"
  [ -f "$proxy_script" ] || die "the delay proxy $proxy_script is missing (pass --proxy-script PATH)"
  if ! listening "$server_port"; then
    if [ "$server_port" = 3050 ] && [ -f "$repo/scripts/start-firebird-server.sh" ]; then
      note "no server on 127.0.0.1:$server_port; starting it (it is left running)"
      bash "$repo/scripts/start-firebird-server.sh" >&2 || die "the Firebird server did not start"
    else
      die "no Firebird server listens on 127.0.0.1:$server_port"
    fi
  fi
  if listening "$proxy_port"; then die "something already listens on 127.0.0.1:$proxy_port (pass --proxy-port PORT)"; fi
  if [ -r "$password_file" ]; then
    # shellcheck disable=SC1090
    srv_user="$(. "$password_file" >/dev/null 2>&1; echo "${ISC_USER:-SYSDBA}")"
    # shellcheck disable=SC1090
    srv_pass="$(. "$password_file" >/dev/null 2>&1; printf '%s' "${ISC_PASSWORD:-}")"
  else
    srv_user="${ISC_USER:-SYSDBA}"
    srv_pass="${ISC_PASSWORD:-}"
  fi
  [ -n "$srv_pass" ] || die "no server password: $password_file is unreadable and \$ISC_PASSWORD is not set"
  # The server opens the file itself, under its own user: a private copy in a folder
  # of that user's, so that no embedded run and no other client holds it.
  srv_dir="$(mktemp -d /tmp/velloran-model-bench-fb.XXXXXX)"
  srv_db="$srv_dir/bench-$srv_tables.fdb"
  cp "$srv_src" "$srv_db"
  if id firebird >/dev/null 2>&1; then chown -R firebird:firebird "$srv_dir"; fi
  chmod 0770 "$srv_dir"
  chmod 0660 "$srv_db"

  python3 "$proxy_script" "$proxy_port" "$server_port" "$rtt" >"$scratch/proxy.log" 2>&1 &
  proxy_pid=$!
  for _ in $(seq 1 50); do
    listening "$proxy_port" && break
    kill -0 "$proxy_pid" 2>/dev/null || { cat "$scratch/proxy.log" >&2; proxy_pid=""; die "the delay proxy ended at once"; }
    sleep 0.2
  done
  listening "$proxy_port" || die "the delay proxy does not listen on 127.0.0.1:$proxy_port"

  run_env=("ISC_USER=$srv_user" "ISC_PASSWORD=$srv_pass")
  note "server on 127.0.0.1:$server_port behind +$rtt ms on port $proxy_port, $srv_db, $srv_runs runs"
  # The server's page cache and the client's files, warmed once without the delay
  # (an untimed run of each case through the proxy could take minutes).
  for key in "${keys[@]}"; do
    run_once "$key" srv-warm four "$scratch/out" 0 \
      --server "127.0.0.1/$server_port" --database "$srv_db" || die "the warm-up run through the server was cut off"
  done
  bench_case srv-four four "$scratch/out" "$srv_runs" 0 --server "127.0.0.1/$proxy_port" --database "$srv_db"
  bench_case srv-json json "$scratch/out" "$srv_runs" 0 --server "127.0.0.1/$proxy_port" --database "$srv_db"
fi

# The report.
r="$scratch/res"
two=0
if [ -n "$before" ]; then two=1; fi
echo
echo "Measured $started to $(date '+%H:%M %Z'): $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)),"
echo "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) of memory, Linux $(uname -r), load average $load_start at the start, $(load) at the end."
echo
echo "- ${label[new]}: \`$doc\` ($("$doc" --version 2>/dev/null | head -n 1 || echo "no --version"))"
if [ "$two" = 1 ]; then echo "- before: \`$before\` ($("$before" --version 2>/dev/null | head -n 1 || echo "no --version"))"; fi
echo "- every run: \`--all --domains --indices [--format json|markdown] --output DIR\`, DIR emptied and \`sync\` run before"
if [ "$do_embedded" = 1 ]; then
  echo "- embedded: \`--database $emb_db\`, $runs runs each (median, range in brackets), output on disk in \`$scratch_parent\`$( [ "$have_tmpfs" = 1 ] && echo " or in the tmpfs \`$tmpfs_parent\`")"
fi
if [ "$do_server" = 1 ]; then
  echo "- server: \`--server 127.0.0.1/$proxy_port\` (delay-proxy.py, +$rtt ms a round trip, to the server on $server_port), a copy of \`$srv_src\`, $srv_runs runs each, each cut off after $cap s"
fi
echo
if [ "$two" = 1 ]; then
  echo "| Database | Output | new: time | new: peak memory | before: time | before: peak memory | time before ÷ new | memory before ÷ new |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|"
else
  echo "| Database | Output | Time | Peak memory |"
  echo "|---|---|---:|---:|"
fi
row() { # DATABASE OUTPUT CASE
  local line
  line="| $1 | $2 | $(time_cell "$r/new.$3.time") | $(mem_cell "$r/new.$3.mem") |"
  if [ "$two" = 1 ]; then
    line+=" $(time_cell "$r/before.$3.time") | $(mem_cell "$r/before.$3.mem") |"
    line+=" $(ratio_cell "$r/before.$3.time" "$r/new.$3.time") | $(ratio_cell "$r/before.$3.mem" "$r/new.$3.mem") |"
  fi
  echo "$line"
}
if [ "$do_embedded" = 1 ]; then
  e="$emb_tables tables, embedded"
  row "$e" "four texts" emb-four
  row "$e" "\`--format json\`" emb-json
  row "$e" "\`--format markdown\`, on disk" emb-md
  if [ "$have_tmpfs" = 1 ]; then row "$e" "\`--format markdown\`, into a tmpfs" emb-md-tmpfs; fi
fi
if [ "$do_server" = 1 ]; then
  s="$srv_tables tables, server +$rtt ms"
  row "$s" "four texts" srv-four
  row "$s" "\`--format json\`" srv-json
fi

echo
if [ "$two" = 1 ]; then
  echo "| Ratio of the medians | new | before |"
  echo "|---|---:|---:|"
else
  echo "| Ratio of the medians | Value |"
  echo "|---|---:|"
fi
ratio_row() { # LABEL CASE_A CASE_B
  local line
  line="| $1 | $(ratio_cell "$r/new.$2.time" "$r/new.$3.time") |"
  if [ "$two" = 1 ]; then line+=" $(ratio_cell "$r/before.$2.time" "$r/before.$3.time") |"; fi
  echo "$line"
}
if [ "$do_embedded" = 1 ]; then
  ratio_row "embedded: json ÷ four texts" emb-json emb-four
  ratio_row "embedded: markdown (on disk) ÷ four texts" emb-md emb-four
fi
if [ "$do_server" = 1 ]; then
  ratio_row "server +$rtt ms: json ÷ four texts" srv-json srv-four
fi

if [ "$do_embedded" = 1 ]; then
  echo
  for key in "${keys[@]}"; do
    line="- ${label[$key]}, outputs at $emb_tables tables: four texts $(size_note "$r/$key.emb-four.size"), json $(size_note "$r/$key.emb-json.size"), markdown $(size_note "$r/$key.emb-md.size")"
    if [ "$have_tmpfs" = 1 ]; then
      line+="; writing the Markdown files on disk rather than into a tmpfs: $(awk -v a="$(stats "$r/$key.emb-md.time" | cut -d' ' -f1)" \
        -v b="$(stats "$r/$key.emb-md-tmpfs.time" | cut -d' ' -f1)" 'BEGIN { printf "%+.2f s (%.0f %% of the on-disk median)", a - b, (a > 0) ? 100 * (a - b) / a : 0 }')"
    fi
    echo "$line"
  done
fi
