#!/usr/bin/env bash
# Glow, emboss, displacement, motion blur and mosaic beside ImageMagick (with
# its threads) on a 5000 x 5000 RGB picture, PPM in and out: glow's outline
# and halo (-morphology Dilate Disk:5 then -morphology Convolve Square:5),
# emboss of size 5 (an 11 x 11 -morphology Convolve), displacement by the
# picture itself (composite -displace 10x10), Linear motion 20 (-motion-blur
# 0x20), and mosaic beside our own identity apply (rows copied). Ours: the
# row kernels banded over every processor as the band master splits the
# rows, and on one band. Wall time of the whole process (best of $RUNS,
# default 3), its peak memory, and the effect alone.
#   bench/effects.sh BUILD     (./zadiri bench effects)
set -euo pipefail
B=${1:?usage: effects.sh BUILD}
BENCH=effects RUNS=${RUNS:-3} ROW_WIDTH=44
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/effectbench
make=$B/native-bench/tgabench
bench_built "$ours" "$make"
bench_tools convert composite /usr/bin/time bc
bench_scratch

"$make" make 5000 5000 "$tmp/in.ppm"
in=$tmp/in.ppm
echo "   whole processes, 5000 x 5000 PPM in and out, best of $RUNS runs on $(nproc) processors"
for job in "glow|convert '$in' -channel R -morphology Dilate Disk:5 -morphology Convolve Square:5 '$tmp/m.ppm'" \
           "emboss|convert '$in' -morphology Convolve Square:5 '$tmp/m.ppm'" \
           "displace|composite -displace 10x10 '$in' '$in' '$tmp/m.ppm'" \
           "motion|convert '$in' -motion-blur 0x20 '$tmp/m.ppm'" \
           "mosaic|'$ours' '$in' '$tmp/m.ppm' identity"; do
  IFS='|' read -r effect peer <<<"$job"
  echo "$effect"
  read -r ta ma < <(measure "'$ours' '$in' '$tmp/o.ppm' $effect")
  read -r t1 m1 < <(measure "'$ours' '$in' '$tmp/o.ppm' $effect 1")
  read -r tp mp < <(measure "$peer")
  ia=$(inner "'$ours' '$in' '$tmp/o.ppm' $effect") i1=$(inner "'$ours' '$in' '$tmp/o.ppm' $effect 1")
  row "ours, all processors" "$ta" "$ma"
  row "ours, one band" "$t1" "$m1"
  row "$( [ "$effect" = mosaic ] && echo "ours, identity apply" || echo "ImageMagick")" "$tp" "$mp"
  printf "   peer / ours %.2f (above 1: ours faster); the effect alone %.3f s banded, %.3f s one band (bands %.2f x)\n" \
    "$(echo "$tp / $ta" | bc -l)" "$ia" "$i1" "$(echo "$i1 / $ia" | bc -l)"
done
