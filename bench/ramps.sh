#!/usr/bin/env bash
# Full Line and Circ ramps of two colours on a 10000 x 10000 RGB picture,
# written as a PPM, beside ImageMagick's gradient:red-blue and
# radial-gradient:red-blue (its threads) and libvips (the same planes from
# vips xyz, its threads). Ours: the ramp rows banded over every processor
# and on one band. Wall time of the whole process (best of $RUNS, default
# 3), its peak memory, and the rows alone.
#   bench/ramps.sh BUILD     (./zadiri bench ramps)
set -euo pipefail
B=${1:?usage: ramps.sh BUILD}
BENCH=ramps RUNS=${RUNS:-3} ROW_WIDTH=44
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/rampbench
bench_built "$ours"
bench_tools convert /usr/bin/time bc
bench_install_vips
bench_scratch
W=${W:-10000} H=${H:-10000}
# libvips: the blue weight t (y over the height for the line, the distance
# from the centre over the half diagonal for the circ) as 8 bits, red its
# inverse, green none, to a PPM ("--" lets negative numbers through).
vtail="vips linear $tmp/t.v $tmp/b.v 255 0 --uchar && vips invert $tmp/b.v $tmp/r.v && \
vips black $tmp/g.v $W $H && vips bandjoin '$tmp/r.v $tmp/g.v $tmp/b.v' $tmp/o.v && vips copy $tmp/o.v $tmp/v.ppm"
vline="vips xyz $tmp/xy.v $W $H && vips extract_band $tmp/xy.v $tmp/y.v 1 && \
vips linear $tmp/y.v $tmp/t.v $(echo "1 / ($H - 1)" | bc -l) 0 && $vtail"
vcirc="vips xyz $tmp/xy.v $W $H && \
vips linear -- $tmp/xy.v $tmp/c.v 1 '$(echo "-($W - 1) / 2" | bc -l) $(echo "-($H - 1) / 2" | bc -l)' && \
vips multiply $tmp/c.v $tmp/c.v $tmp/sq.v && vips bandmean $tmp/sq.v $tmp/m.v && \
vips linear $tmp/m.v $tmp/m2.v 2 0 && vips math2_const $tmp/m2.v $tmp/d.v pow 0.5 && \
vips linear $tmp/d.v $tmp/t.v $(echo "2 / sqrt(($W - 1)^2 + ($H - 1)^2)" | bc -l) 0 && $vtail"
echo "   whole processes, ${W} x ${H} PPM out, best of $RUNS runs on $(nproc) processors"
for job in "line|convert -size ${W}x${H} gradient:red-blue -depth 8 '$tmp/m.ppm'|$vline" \
           "circ|convert -size ${W}x${H} -define gradient:extent=diagonal radial-gradient:red-blue -depth 8 '$tmp/m.ppm'|$vcirc"; do
  IFS='|' read -r kind magick vips <<<"$job"
  echo "$kind"
  read -r ta ma < <(measure "'$ours' $kind $W $H '$tmp/o.ppm'")
  read -r t1 m1 < <(measure "'$ours' $kind $W $H '$tmp/o.ppm' 1")
  read -r tm mm < <(measure "$magick")
  read -r tv mv < <(measure "$vips")
  ia=$(inner "'$ours' $kind $W $H '$tmp/o.ppm'") i1=$(inner "'$ours' $kind $W $H '$tmp/o.ppm' 1")
  row "ours, all processors" "$ta" "$ma"
  row "ours, one band" "$t1" "$m1"
  row "ImageMagick" "$tm" "$mm"
  row "libvips" "$tv" "$mv"
  printf "   ImageMagick / ours %.2f, libvips / ours %.2f (above 1: ours faster); the rows alone %.3f s banded, %.3f s one band\n" \
    "$(echo "$tm / $ta" | bc -l)" "$(echo "$tv / $ta" | bc -l)" "$ia" "$i1"
done
