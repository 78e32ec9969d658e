#!/usr/bin/env bash
# The warp's passes beside ImageMagick and libvips on a 4000 x 4000 RGB
# picture bent on a 10x10 mesh with moved inner points (ImageMagick:
# -distort Shepards on the same control points; libvips: mapim on the map of
# the same mesh, made beforehand and not timed), plain and Phong-shaded; and
# the 2x enlargement of a 1x1 mesh beside GraphicsMagick's -sample 200%. Ours
# in as many bands as $BANDS says (default: every processor, as the program
# does with ProcessorsToUse at its default) and in one, with the speed-up
# against the goal of 0.7 x bands; wall time of the whole process (best of
# $RUNS, default 3; Shepards once, it is slow) and its peak memory; the load
# average beside each group, as other work on the machine weighs on them.
#   bench/warp.sh BUILD     (./zadiri bench warp)
set -euo pipefail
B=${1:?usage: warp.sh BUILD}
BENCH=warp RUNS=${RUNS:-3} ROW_WIDTH=36
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/warpbench
make=$B/native-bench/tgabench
bench_built "$ours" "$make"
BANDS=${BANDS:-$(nproc)}
if ! command -v gm >/dev/null; then
  echo "$BENCH: installing graphicsmagick"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends graphicsmagick >/dev/null
fi
bench_install_vips
bench_tools convert gm vips bc
bench_scratch
load() { printf "   (load average %s)\n" "$(cut -d' ' -f1 /proc/loadavg)"; }

"$make" make 4000 4000 "$tmp/big.ppm"
"$make" make 2000 2000 "$tmp/half.ppm"
points=$("$ours" points 4000 4000)
"$ours" map 4000 4000 "$tmp/map.raw"
vips rawload "$tmp/map.raw" "$tmp/map.v" 4000 4000 2 --format float
rm -f "$tmp/map.raw"
echo "   whole processes, PPM in and out; ours: both passes in $BANDS bands, and in one"
for kind in plain phong; do
  echo "big.ppm on the moved 10x10 mesh, Horz and Vert ($kind)"
  read -r t1 m1 < <(measure "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind 1")
  read -r ta ma < <(measure "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind $BANDS")
  # The bands' speed-up from runs taken in turn, which the machine's other
  # work weighs on alike: the median of the ratios.
  read -r ia i1 up < <(inner_paired "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind $BANDS" \
    "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind 1")
  row "ours, $BANDS bands" "$ta" "$ma"
  row "ours, one band" "$t1" "$m1"
  if [ "$kind" = plain ]; then
    read -r tv mv < <(measure "vips mapim '$tmp/big.ppm' '$tmp/v.ppm' '$tmp/map.v'")
    row "libvips mapim" "$tv" "$mv"
    printf "   libvips / ours %.2f (above 1: ours faster)\n" "$(echo "$tv / $ta" | bc -l)"
    vips subtract "$tmp/o.ppm" "$tmp/v.ppm" "$tmp/d.v" && vips abs "$tmp/d.v" "$tmp/a.v"
    printf "   (libvips' picture differs from ours by %.2f levels on average: the same map)\n" "$(vips avg "$tmp/a.v")"
    rm -f "$tmp/v.ppm" "$tmp/d.v" "$tmp/a.v"
    read -r tm mm < <(RUNS=1 measure "convert '$tmp/big.ppm' -distort Shepards '$points' '$tmp/m.ppm'")
    row "ImageMagick -distort Shepards" "$tm" "$mm"
    printf "   ImageMagick / ours %.2f (above 1: ours faster)\n" "$(echo "$tm / $ta" | bc -l)"
  fi
  printf "   passes alone (medians) %.3f s in %d bands, %.3f s in one: %.2fx (goal 0.7 x %d = %.1fx)\n" \
    "$ia" "$BANDS" "$i1" "$up" "$BANDS" "$(echo "0.7 * $BANDS" | bc -l)"
  load
done
echo "half.ppm enlarged twice on a 1x1 mesh"
read -r ta ma < <(measure "'$ours' '$tmp/half.ppm' '$tmp/o.ppm' double $BANDS")
read -r tg mg < <(measure "gm convert '$tmp/half.ppm' -sample 200% '$tmp/g.ppm'")
row "ours, $BANDS bands" "$ta" "$ma"
row "GraphicsMagick -sample 200%" "$tg" "$mg"
cmp -s "$tmp/o.ppm" "$tmp/g.ppm" && echo "   the same pixels as GraphicsMagick's" || echo "   pixels differ from GraphicsMagick's"
printf "   GraphicsMagick / ours %.2f (above 1: ours faster)\n" "$(echo "$tg / $ta" | bc -l)"
load
