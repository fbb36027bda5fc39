#!/usr/bin/env bash
# Measures every comparison of bench/README.md in one run and prints the
# README's tables (Markdown, on stdout; progress goes to stderr).
#
#   bench/run.sh [output-directory]     (default: build/default/bench/results)
#
# 1. Builds the default preset's benchmark programs when they are missing or
#    out of date.
# 2. Wall times: runs each program once, with every benchmark repeated
#    (REPETITIONS, the scrape SCRAPE_REPETITIONS) and the repetitions of all
#    its benchmarks interleaved at random, so that both sides of a comparison
#    meet the same load on a shared machine. The scrape runs against a
#    throw-away server (scripts/with-postgres.sh).
# 3. Instructions: runs each side of each comparison once more under
#    valgrind's callgrind, a few at a time, for CALLGRIND_ITERATIONS timed
#    operations, counting only the function the benchmark times: a benchmark
#    BM_<Op>_<Side>[/<batch>] times the function <Op><Side> (BM_<Op>: <Op>),
#    so the setup (building the input trees, opening connections) is left out.
#    The counts hardly move between runs, unlike the wall times.
# 4. Prints, for each comparison, the fastest and the median repetition of
#    each side and the ratios of both, and the instructions of one operation
#    of each side and their ratio, all from this run. Other load only ever
#    adds time, so the fastest repetition is the least disturbed one; its
#    ratio moves least from run to run.
#
# The reports (JSON), the callgrind profiles and their logs stay in the output
# directory. Needs cmake, ninja, valgrind and python3 (scripts/install-deps.sh).
set -euo pipefail

REPETITIONS=10
MIN_TIME=0.25 # seconds of each repetition, at least one iteration
SCRAPE_REPETITIONS=15
CALLGRIND_ITERATIONS=3
CALLGRIND_JOBS=4

# The comparisons: a line "table|<first side>|<second side>" starts a table of
# that heading; each line after it is "<label>|<program>|<time>|<first
# benchmark>|<second benchmark>", <time> being cpu (CPU-bound benchmarks) or
# real (the scrape, which waits on the server). Ratios are first ÷ second.
COMPARISONS='
table|Ours|Reference
metrics: build|bench_metrics|cpu|BM_Build_Ours|BM_Build_Reference
metrics: build (reference on an arena)|bench_metrics|cpu|BM_Build_Ours|BM_Build_ReferenceOnArena
metrics: clone|bench_metrics|cpu|BM_Clone_Ours|BM_Clone_Reference
metrics: clone (reference on an arena)|bench_metrics|cpu|BM_Clone_Ours|BM_Clone_ReferenceOnArena
metrics: count|bench_metrics|cpu|BM_Count_Ours|BM_Count_Reference
metrics: build + clone + count|bench_metrics|cpu|BM_BuildCloneCount_Ours|BM_BuildCloneCount_Reference
metrics: build + clone + count (reference on an arena)|bench_metrics|cpu|BM_BuildCloneCount_Ours|BM_BuildCloneCount_ReferenceOnArena
JSON read|bench_awire|cpu|BM_UnmarshalMetrics_Ours|BM_UnmarshalMetrics_Reference
binary encode, gauges|bench_codec|cpu|BM_Encode_Ours/gauges|BM_Encode_Reference/gauges
binary size, gauges|bench_codec|cpu|BM_Size_Ours/gauges|BM_Size_Reference/gauges
binary decode, gauges|bench_codec|cpu|BM_Decode_Ours/gauges|BM_Decode_Reference/gauges
binary decode, gauges (reference on an arena)|bench_codec|cpu|BM_Decode_Ours/gauges|BM_Decode_ReferenceOnArena/gauges
binary encode, histograms|bench_codec|cpu|BM_Encode_Ours/histograms|BM_Encode_Reference/histograms
binary size, histograms|bench_codec|cpu|BM_Size_Ours/histograms|BM_Size_Reference/histograms
binary decode, histograms|bench_codec|cpu|BM_Decode_Ours/histograms|BM_Decode_Reference/histograms
binary decode, histograms (reference on an arena)|bench_codec|cpu|BM_Decode_Ours/histograms|BM_Decode_ReferenceOnArena/histograms
table|Scrape|Same queries over open connections
one scrape|bench_scrape|real|BM_Scrape|BM_SameQueriesOverOpenConnections
'

cd "$(dirname "$0")/.."
root="$PWD"
bin="$root/build/default/bench"
out="$(realpath -m "${1:-$bin/results}")"
started=$SECONDS

for tool in cmake valgrind python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/run.sh: $tool not found (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

programs=(bench_metrics bench_awire bench_codec bench_scrape)
echo "bench/run.sh: building ${programs[*]}" >&2
if [ ! -f build/default/build.ninja ]; then cmake --preset default >&2; fi
cmake --build --preset default -j8 --target "${programs[@]}" >&2

mkdir -p "$out"
rm -f "$out"/bench_*.json "$out"/bench_*.callgrind "$out"/bench_*.log

# ---- wall times ----

echo "bench/run.sh: wall times" >&2
wall_flags=(--benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true
  --benchmark_report_aggregates_only=false --benchmark_out_format=json)
for program in bench_metrics bench_awire bench_codec; do
  "$bin/$program" "${wall_flags[@]}" --benchmark_repetitions=$REPETITIONS \
    --benchmark_min_time=$MIN_TIME \
    "--benchmark_out=$out/$program.json" >&2
done
scripts/with-postgres.sh "$bin/bench_scrape" "${wall_flags[@]}" \
  --benchmark_repetitions=$SCRAPE_REPETITIONS "--benchmark_out=$out/bench_scrape.json" >&2

# ---- instructions ----

# count <program> <benchmark>: the callgrind profile of CALLGRIND_ITERATIONS
# operations of one benchmark, with the benchmark's report beside it, in
# $out/<program>.<benchmark>.{callgrind,json,log} ('/' in a name becomes '.').
# Counting switches on and off at each entry to a function matching the
# pattern, so the timed function holds no lambda (it would be named after it).
count() {
  local program=$1 benchmark=$2
  local op=${benchmark#BM_}
  op=${op%%/*}
  op=${op//_/}
  local file="$out/$program.${benchmark//\//.}"
  # Bound symbols up front, so that no first call pays for the lookup.
  if ! LD_BIND_NOW=1 valgrind --tool=callgrind --collect-atstart=no "--toggle-collect=*::$op(*" \
    "--callgrind-out-file=$file.callgrind" "--log-file=$file.log" \
    "$bin/$program" "--benchmark_filter=^$benchmark(/|\$)" --benchmark_min_time=0 \
    --benchmark_repetitions=$CALLGRIND_ITERATIONS --benchmark_report_aggregates_only=false \
    "--benchmark_out=$file.json" --benchmark_out_format=json >>"$file.log" 2>&1; then
    echo "bench/run.sh: callgrind of $benchmark failed:" >&2
    tail -n 20 "$file.log" >&2
    return 1
  fi
  echo "bench/run.sh: counted $benchmark" >&2
}
export -f count
export out bin CALLGRIND_ITERATIONS

# Every benchmark of the comparisons once; the scrape's share one server, one
# after the other (each run seeds its databases afresh).
jobs=()
scrape_jobs=()
while IFS='|' read -r label program _clock first second; do
  if [ -z "$label" ] || [ "$label" = table ]; then continue; fi
  for benchmark in "$first" "$second"; do
    if [ "$program" = bench_scrape ]; then
      scrape_jobs+=("count $program $benchmark")
    else
      jobs+=("count $program $benchmark")
    fi
  done
done <<<"$COMPARISONS"
mapfile -t jobs < <(printf '%s\n' "${jobs[@]}" | sort -u)
mapfile -t scrape_jobs < <(printf '%s\n' "${scrape_jobs[@]}" | sort -u)
scrape_all="$(printf '%s && ' "${scrape_jobs[@]}")true"

echo "bench/run.sh: instructions (${#jobs[@]} + ${#scrape_jobs[@]} runs under callgrind)" >&2
{
  # The scrape's runs share one server, so they are one job; the longest job
  # is the reference's JSON read, among the others.
  echo "$root/scripts/with-postgres.sh bash -c '$scrape_all'"
  printf '%s\n' "${jobs[@]}"
} | xargs -d '\n' -P "$CALLGRIND_JOBS" -I{} bash -c '{}'

# ---- the tables ----

COMPARISONS="$COMPARISONS" python3 - "$out" "$REPETITIONS" "$SCRAPE_REPETITIONS" \
  "$CALLGRIND_ITERATIONS" "$(git describe --always --dirty)" <<'PY'
import json, os, re, statistics, sys

out, repetitions, scrape_repetitions, iterations, commit = sys.argv[1:]
iterations = int(iterations)

def base(run_name):
    # The benchmark's own name, without what the library appends to it.
    return re.sub(r"(/(iterations|repeats|min_time):[^/]+|/real_time)+$", "", run_name)

def load(path):
    with open(path) as f:
        return json.load(f)

reports = {}
def wall(program, benchmark, clock):
    # The fastest and the median repetition, and their unit.
    if program not in reports:
        reports[program] = load(os.path.join(out, program + ".json"))["benchmarks"]
    runs = [b for b in reports[program]
            if b.get("run_type") == "iteration" and base(b["run_name"]) == benchmark]
    if not runs:
        sys.exit(f"bench/run.sh: no wall time of {benchmark} in {program}.json")
    times = [b[clock + "_time"] for b in runs]
    return min(times), statistics.median(times), runs[0]["time_unit"]

def instructions(program, benchmark):
    file = os.path.join(out, program + "." + benchmark.replace("/", "."))
    runs = [b for b in load(file + ".json")["benchmarks"] if b.get("run_type") == "iteration"]
    done = sum(b["iterations"] for b in runs)
    if {base(b["run_name"]) for b in runs} != {benchmark} or done != iterations:
        sys.exit(f"bench/run.sh: the callgrind run of {benchmark} did not run it "
                 f"{iterations} time(s) alone")
    with open(file + ".callgrind") as f:
        total = next(int(line.split()[1]) for line in f if line.startswith("summary:"))
    if total == 0:
        sys.exit(f"bench/run.sh: callgrind counted nothing for {benchmark}: "
                 "is the function it times named after it?")
    return total / iterations

def digits(x, significant=3):
    # x with `significant` digits, trailing zeros kept ("27.0", "0.226", "102").
    places = significant - 1
    while places > 0 and abs(x) >= 10 ** (significant - places):
        places -= 1
    while places < 6 and 0 < abs(x) < 10 ** (significant - 1 - places):
        places += 1
    return f"{x:.{places}f}"

def time_text(fastest, median, unit):
    return f"{digits(fastest)} / {digits(median)} {unit.replace('us', 'µs')}"

def count_text(n):
    for scale, suffix in ((1e9, " G"), (1e6, " M"), (1e3, " k")):
        if n >= scale:
            return digits(n / scale) + suffix
    return f"{n:.0f}"

def ratio_text(r):
    return f"{r:.2f}" if r < 10 else digits(r)

context = load(os.path.join(out, "bench_metrics.json"))["context"]
load_avg = " / ".join(f"{x:.1f}" for x in context.get("load_avg", []))
mean = f" (mean of {iterations})" if iterations > 1 else ""
print(f"Run of {context['date'][:10]} at commit {commit}, load average {load_avg} when it "
      f"began. Times: the fastest / the median of {repetitions} repetitions "
      f"({scrape_repetitions} for the scrape), interleaved at random. Instructions: one "
      f"operation{mean} under callgrind. Ratios: first side ÷ second side, both of this run.")
for line in os.environ["COMPARISONS"].strip().splitlines():
    fields = line.split("|")
    if fields[0] == "table":
        first, second = fields[1:]
        print()
        print(f"| Comparison | {first}: time | {second}: time | Time ratio "
              f"| {first}: instructions | {second}: instructions | Instruction ratio |")
        print("|---|---|---|---|---|---|---|")
        continue
    label, program, clock, a, b = fields
    (fa, ma, unit_a), (fb, mb, unit_b) = wall(program, a, clock), wall(program, b, clock)
    if unit_a != unit_b:
        sys.exit(f"bench/run.sh: {a} and {b} report different time units")
    ia, ib = instructions(program, a), instructions(program, b)
    print(f"| {label} | {time_text(fa, ma, unit_a)} | {time_text(fb, mb, unit_b)} "
          f"| {ratio_text(fa / fb)} / {ratio_text(ma / mb)} "
          f"| {count_text(ia)} | {count_text(ib)} | {ratio_text(ia / ib)} |")
PY

elapsed=$((SECONDS - started))
echo "bench/run.sh: done in $((elapsed / 60)) min $((elapsed % 60)) s; reports in $out" >&2
