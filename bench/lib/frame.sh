# The frame the benchmark scripts share, sourced by them (not a benchmark of
# its own): their scratch folder, the checks for what a run needs, and the
# timing of whole processes, best of $RUNS runs. The script sets BENCH (its
# name, which its messages begin with) and RUNS before sourcing this.

# A fresh scratch folder in $tmp, removed when the script ends.
bench_scratch() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-$BENCH-XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
}

# Our programs the run needs: each must have been built.
bench_built() {
  local need
  for need in "$@"; do
    [ -x "$need" ] || { echo "$BENCH: $need is missing (./zadiri bench builds it)" >&2; exit 1; }
  done
}

# The other tools the run needs: each must be on the PATH.
bench_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$BENCH: $tool is missing" >&2; exit 1; }
  done
}

# libvips' command-line tools, installed when they are not there.
bench_install_vips() {
  command -v vips >/dev/null && return 0
  echo "$BENCH: installing libvips-tools"
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libvips-tools >/dev/null
}

# Whether the number $1 is below $2.
below() { [ "$(echo "$1 < $2" | bc -l)" = 1 ]; }

# Wall time of a shell command in seconds, the best of $RUNS runs.
best() {
  local b="" t0 t1 t
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    sh -c "$1" >/dev/null 2>&1 || { echo "$BENCH: '$1' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$b" ] || below "$t" "$b"; then b=$t; fi
  done
  echo "$b"
}

# "a-median b-median median-of-b/a" of two lists of times taken in turn.
medians() {
  python3 -c 'import statistics, sys
a, b = [list(map(float, x.split())) for x in sys.argv[1:3]]
print("%.4f %.4f %.3f" % (statistics.median(a), statistics.median(b), statistics.median(y / x for x, y in zip(a, b))))' "$1" "$2"
}

# Two shell commands run in turn $RUNS times, so that what else the machine
# does weighs on both alike: "a-median b-median median-of-b/a" in seconds.
paired() {
  local ta="" tb="" t0 t1 t2
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    sh -c "$1" >/dev/null 2>&1 || { echo "$BENCH: '$1' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    sh -c "$2" >/dev/null 2>&1 || { echo "$BENCH: '$2' failed" >&2; exit 1; }
    t2=$(date +%s.%N)
    ta+="$(echo "$t1 - $t0" | bc -l) " tb+="$(echo "$t2 - $t1" | bc -l) "
  done
  medians "$ta" "$tb"
}

# The same for two runs of our programs, by the time each prints last (its
# work alone, inside the process).
inner_paired() {
  local ta="" tb=""
  for _ in $(seq "$RUNS"); do
    ta+="$(sh -c "$1" | tail -1) " tb+="$(sh -c "$2" | tail -1) "
  done
  medians "$ta" "$tb"
}

# "seconds peak-KiB" of a shell command: the best time of $RUNS runs, the memory of that run.
measure() {
  local best="" mem="" t0 t1 t m
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    /usr/bin/time -f %M -o "$tmp/mem" sh -c "$1" >/dev/null 2>&1 || { echo "$BENCH: '$1' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l); m=$(cat "$tmp/mem")
    if [ -z "$best" ] || below "$t" "$best"; then best=$t; mem=$m; fi
  done
  echo "$best $mem"
}

# The time our program prints last (its work alone, inside the process): the best of $RUNS runs.
inner() {
  local b="" t
  for _ in $(seq "$RUNS"); do
    t=$(sh -c "$1" | tail -1)
    if [ -z "$b" ] || below "$t" "$b"; then b=$t; fi
  done
  echo "$b"
}

# A line of the table: name seconds KiB, the name in a column $ROW_WIDTH wide.
row() {
  printf "   %-${ROW_WIDTH}s %7.3f s %7d MiB\n" "$1" "$2" "$(( $3 / 1024 ))"
}
