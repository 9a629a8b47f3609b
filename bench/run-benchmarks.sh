#!/usr/bin/env bash
# Times, on the same generated databases, (1) Firebird's own metadata extract
# `isql-fb -x DB`, (2) `velloran-doc --all --domains --indices --output DIR` and
# (3) the object listing alone (`velloran-doc --list`, what Connect and Refresh
# read), each as the median of several runs, and prints a markdown table with the
# ratio (2)/(1), the peak memory of (2) and how the times grow with the table count.
# Then, when the window was built, runs bench/window_bench on the 1,000-table
# database (offscreen) and prints how long the window was held.
#
#   bench/run-benchmarks.sh [--build DIR] [--data DIR] [--sizes "100 1000 5000"]
#                           [--runs N] [--no-window]
#
# DIR defaults: --build ./build, --data BUILD/benchdata. Missing databases are made
# by bench/make-bench-db.py (the 5,000-table one takes some minutes). Databases of
# 5,000 tables or more get at most 3 runs.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="build"
data=""
sizes="100 1000 5000"
runs=5
window=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --no-window) window=0; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-benchmarks: unknown option $1" >&2; exit 2 ;;
  esac
done
build="$(cd "$build" && pwd)"
data="${data:-$build/benchdata}"
mkdir -p "$data"
data="$(cd "$data" && pwd)"

doc="$build/src/cli/velloran-doc"
window_bench="$build/bench/window_bench"
for tool in "$doc" /usr/bin/time; do
  [ -x "$tool" ] || { echo "run-benchmarks: $tool not found (build velloran-doc; package time)" >&2; exit 1; }
done
command -v isql-fb >/dev/null || { echo "run-benchmarks: isql-fb not found (firebird3.0-utils)" >&2; exit 1; }

# The embedded engine does not check the password; a set one keeps velloran-doc from
# reading the user's settings. The window's settings go to a scratch folder.
export ISC_USER="${ISC_USER:-SYSDBA}"
export ISC_PASSWORD="${ISC_PASSWORD:-masterkey}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# run_timed NAME CMD...: runs CMD with its output thrown away; appends the wall time
# in seconds to $scratch/NAME.time and the peak resident memory in KB to NAME.mem.
run_timed() {
  local name="$1"; shift
  local start end
  start=$(date +%s.%N)
  if ! /usr/bin/time -f "%M" -o "$scratch/last.mem" "$@" >/dev/null 2>"$scratch/last.err"; then
    echo "run-benchmarks: failed: $*" >&2
    cat "$scratch/last.err" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }' >>"$scratch/$name.time"
  tail -n 1 "$scratch/last.mem" >>"$scratch/$name.mem"
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g "$1" | tail -n 1; }

for n in $sizes; do
  db="$data/bench-$n.fdb"
  if [ ! -f "$db" ]; then
    echo "run-benchmarks: making $db" >&2
    python3 "$here/make-bench-db.py" --tables "$n" --output "$data" >&2
  fi
  count=$runs
  if [ "$n" -ge 5000 ] && [ "$count" -gt 3 ]; then count=3; fi
  echo "run-benchmarks: $n tables, $count runs each" >&2
  # Some machines drop file pages unused for a minute or so (the shared virtual machines
  # this was measured on do: DAMON pageout). Run after isql-fb -x, which takes minutes
  # on the large databases, velloran-doc would first read its libraries and the
  # database's pages from the disk again: so it runs first, after one untimed run.
  "$doc" --database "$db" --all --domains --indices --output "$scratch/warm" >/dev/null 2>&1 || true
  rm -rf "$scratch/warm"
  for ((i = 0; i < count; i++)); do
    rm -rf "$scratch/out"
    run_timed "doc-$n" "$doc" --database "$db" --all --domains --indices --output "$scratch/out"
    run_timed "list-$n" "$doc" --database "$db" --list
  done
  rm -rf "$scratch/out"
  for ((i = 0; i < count; i++)); do
    run_timed "isql-$n" isql-fb -x "$db"
  done
done

echo
echo "| Tables | (1) \`isql-fb -x\` | (2) \`velloran-doc --all\` | Ratio (2)/(1) | Peak memory of (2) | (3) \`velloran-doc --list\` |"
echo "|---:|---:|---:|---:|---:|---:|"
for n in $sizes; do
  isql=$(median "$scratch/isql-$n.time")
  doc_s=$(median "$scratch/doc-$n.time")
  list=$(median "$scratch/list-$n.time")
  mem=$(maximum "$scratch/doc-$n.mem")
  awk -v n="$n" -v i="$isql" -v d="$doc_s" -v l="$list" -v m="$mem" 'BEGIN {
    printf "| %d | %.2f s | %.2f s | %.2f | %.0f MB | %.2f s |\n", n, i, d, d / i, m / 1024, l }'
done

echo
echo "Growth of the medians with the table count (linear growth: the time factor equals the size factor):"
echo
prev=""
for n in $sizes; do
  if [ -n "$prev" ]; then
    awk -v a="$prev" -v b="$n" \
      -v ia="$(median "$scratch/isql-$prev.time")" -v ib="$(median "$scratch/isql-$n.time")" \
      -v da="$(median "$scratch/doc-$prev.time")" -v db="$(median "$scratch/doc-$n.time")" \
      -v la="$(median "$scratch/list-$prev.time")" -v lb="$(median "$scratch/list-$n.time")" 'BEGIN {
      printf "- %d to %d tables (x%.0f): isql-fb -x x%.1f, velloran-doc --all x%.1f, velloran-doc --list x%.1f\n",
             a, b, b / a, ib / ia, db / da, lb / la }'
  fi
  prev=$n
done

if [ "$window" = 1 ] && [ -x "$window_bench" ] && [ -f "$data/bench-1000.fdb" ]; then
  echo
  echo "The window on the 1,000-table database (bench/window_bench, offscreen):"
  echo
  XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
    "$window_bench" --database "$data/bench-1000.fdb" --charset UTF8 2>"$scratch/window.err" |
    sed 's/^/    /' || { echo "run-benchmarks: window_bench failed" >&2; cat "$scratch/window.err" >&2; exit 1; }
fi
