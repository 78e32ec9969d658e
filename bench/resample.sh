#!/usr/bin/env bash
# The resampling engine beside ImageMagick (-resize, with its threads) and
# libvips (vips resize) on the same work: a 10000 x 10000 RGB picture reduced
# to 25 % and 33 %, and a 2500 x 2500 one enlarged 4 times, PPM in and out.
# Our engine banded over every processor and on one; wall time of the whole
# process (best of $RUNS, default 3) and its peak memory.
#   bench/resample.sh BUILD     (./zadiri bench resample)
set -euo pipefail
B=${1:?usage: resample.sh BUILD}
ours=$B/native-bench/resamplebench
make=$B/native-bench/tgabench
for need in "$ours" "$make"; do
  [ -x "$need" ] || { echo "resample: $need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
if ! command -v vips >/dev/null; then
  echo "resample: installing libvips-tools"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libvips-tools >/dev/null
fi
RUNS=${RUNS:-3}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-resample-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# "seconds peak-KiB" of a command: the best time of $RUNS runs, the memory of that run.
measure() {
  local best="" mem="" t0 t1 t m
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    /usr/bin/time -f %M -o "$tmp/mem" sh -c "$1" >/dev/null 2>&1 || { echo "resample: '$1' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l); m=$(cat "$tmp/mem")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; mem=$m; fi
  done
  echo "$best $mem"
}
row() { # name seconds KiB
  printf "   %-34s %7.3f s %7d MiB\n" "$1" "$2" "$(( $3 / 1024 ))"
}
# The scaling alone, inside our process: the best of $RUNS runs.
inner() {
  local b="" t
  for _ in $(seq "$RUNS"); do
    t=$(sh -c "$1" | tail -1)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

"$make" make 10000 10000 "$tmp/big.ppm"
"$make" make 2500 2500 "$tmp/small.ppm"
echo "   whole processes, PPM in and out, best of $RUNS runs; ours: the engine banded over every processor, and on one"
for job in "big 2500 2500 25% 0.25" "big 3300 3300 33% 0.33" "small 10000 10000 400% 4"; do
  set -- $job
  in=$tmp/$1.ppm
  echo "$1.ppm to $2 x $3 ($4)"
  read -r ta ma < <(measure "'$ours' '$in' '$tmp/o.ppm' $2 $3")
  read -r t1 m1 < <(measure "'$ours' '$in' '$tmp/o.ppm' $2 $3 1")
  read -r tm mm < <(measure "convert '$in' -resize $4 '$tmp/m.ppm'")
  read -r tv mv < <(measure "vips resize '$in' '$tmp/v.ppm' $5")
  ia=$(inner "'$ours' '$in' '$tmp/o.ppm' $2 $3") i1=$(inner "'$ours' '$in' '$tmp/o.ppm' $2 $3 1")
  row "ours, all processors" "$ta" "$ma"
  row "ours, one band" "$t1" "$m1"
  row "ImageMagick convert -resize" "$tm" "$mm"
  row "vips resize" "$tv" "$mv"
  printf "   ImageMagick / ours %.2f, vips / ours %.2f (above 1: ours faster); scaling alone %.3f s banded, %.3f s one band (%.2fx on %d processors)\n" \
    "$(echo "$tm / $ta" | bc -l)" "$(echo "$tv / $ta" | bc -l)" "$ia" "$i1" "$(echo "$i1 / $ia" | bc -l)" "$(nproc)"
done
