#!/usr/bin/env bash
# The resampling engine beside ImageMagick (-resize, with its threads) and
# libvips (vips resize) on the same work: a 10000 x 10000 RGB picture reduced
# to 25 % and 33 %, and a 2500 x 2500 one enlarged 4 times, PPM in and out.
# Our engine banded over every processor and on one; wall time of the whole
# process (best of $RUNS, default 3) and its peak memory.
#   bench/resample.sh BUILD     (./zadiri bench resample)
set -euo pipefail
B=${1:?usage: resample.sh BUILD}
BENCH=resample RUNS=${RUNS:-3} ROW_WIDTH=34
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/resamplebench
make=$B/native-bench/tgabench
bench_built "$ours" "$make"
bench_install_vips
bench_scratch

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
