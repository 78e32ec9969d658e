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
row() { # name seconds KiB reference-seconds
  printf "   %-34s %7.3f s %7d MiB   their time / ours %5.2f\n" "$1" "$2" "$(( $3 / 1024 ))" "$(echo "$4 / $2" | bc -l)"
}

"$make" make 10000 10000 "$tmp/big.ppm"
"$make" make 2500 2500 "$tmp/small.ppm"
echo "   $(nproc) processors; ratio above 1: ours is faster; tools timed as whole processes, PPM in and out"
for job in "big 2500 2500 25% 0.25" "big 3300 3300 33% 0.33" "small 10000 10000 400% 4"; do
  set -- $job
  in=$tmp/$1.ppm
  echo "$1.ppm to $2 x $3 ($4)"
  read -r ta ma < <(measure "'$ours' '$in' '$tmp/o.ppm' $2 $3")
  read -r t1 m1 < <(measure "'$ours' '$in' '$tmp/o.ppm' $2 $3 1")
  read -r tm mm < <(measure "convert '$in' -resize $4 '$tmp/m.ppm'")
  read -r tv mv < <(measure "vips resize '$in' '$tmp/v.ppm' $5")
  row "ours, all processors" "$ta" "$ma" "$tm"
  row "ours, one band" "$t1" "$m1" "$tm"
  row "ImageMagick convert -resize" "$tm" "$mm" "$tm"
  row "vips resize" "$tv" "$mv" "$tm"
  printf "   ours vs ImageMagick %.2fx, ours vs vips %.2fx (vips time / ours), bands scale %.2fx on %d processors\n" \
    "$(echo "$tm / $ta" | bc -l)" "$(echo "$tv / $ta" | bc -l)" "$(echo "$t1 / $ta" | bc -l)" "$(nproc)"
done
