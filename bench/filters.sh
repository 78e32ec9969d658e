#!/usr/bin/env bash
# The neighbourhood filters beside ImageMagick (with its threads) and libvips
# on a 5000 x 5000 RGB picture, PPM in and out: Blur radius 5 (ours a box
# mean, theirs a Gaussian: -blur 5x3, gaussblur 3), Unsharp radius 2
# (-unsharp 2x1, sharpen) and Smear radius 2, the 5 x 5 median (-statistic
# Median 5x5, rank 5 5 12). Ours: the row kernels banded over every processor
# as the band master splits the rows, and on one band. Wall time of the whole
# process (best of $RUNS, default 3), its peak memory, and our filtering alone.
#   bench/filters.sh BUILD     (./zadiri bench filters)
set -euo pipefail
B=${1:?usage: filters.sh BUILD}
BENCH=filters RUNS=${RUNS:-3} ROW_WIDTH=38
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/filterbench
make=$B/native-bench/tgabench
bench_built "$ours" "$make"
bench_tools convert vips /usr/bin/time bc
bench_scratch

"$make" make 5000 5000 "$tmp/in.ppm"
in=$tmp/in.ppm
echo "   whole processes, 5000 x 5000 PPM in and out, best of $RUNS runs on $(nproc) processors"
for job in "blur 5|-blur 5x3|gaussblur '$in' '$tmp/v.ppm' 3" \
           "unsharp 2|-unsharp 2x1|sharpen '$in' '$tmp/v.ppm'" \
           "smear 2|-statistic Median 5x5|rank '$in' '$tmp/v.ppm' 5 5 12"; do
  IFS='|' read -r filter magick vips <<<"$job"
  set -- $filter
  echo "$1 radius $2"
  read -r ta ma < <(measure "'$ours' '$in' '$tmp/o.ppm' $1 $2")
  read -r t1 m1 < <(measure "'$ours' '$in' '$tmp/o.ppm' $1 $2 1")
  read -r tm mm < <(measure "convert '$in' $magick '$tmp/m.ppm'")
  read -r tv mv < <(measure "vips $vips")
  ia=$(inner "'$ours' '$in' '$tmp/o.ppm' $1 $2") i1=$(inner "'$ours' '$in' '$tmp/o.ppm' $1 $2 1")
  row "ours, all processors" "$ta" "$ma"
  row "ours, one band" "$t1" "$m1"
  row "ImageMagick convert $magick" "$tm" "$mm"
  row "vips ${vips%% *}" "$tv" "$mv"
  printf "   ImageMagick / ours %.2f, vips / ours %.2f (above 1: ours faster); filtering alone %.3f s banded, %.3f s one band, the rest is reading and writing the PPM\n" \
    "$(echo "$tm / $ta" | bc -l)" "$(echo "$tv / $ta" | bc -l)" "$ia" "$i1"
done
