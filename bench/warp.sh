#!/usr/bin/env bash
# The warp's passes beside ImageMagick on a 4000 x 4000 RGB picture bent on
# a 10x10 mesh with moved inner points (ImageMagick: -distort Shepards on the
# same control points), plain and Phong-shaded; and the 2x enlargement of a
# 1x1 mesh beside GraphicsMagick's -sample 200%. Ours banded over every
# processor and on one; wall time of the whole process (best of $RUNS,
# default 3; Shepards once, it is slow) and its peak memory.
#   bench/warp.sh BUILD     (./zadiri bench warp)
set -euo pipefail
B=${1:?usage: warp.sh BUILD}
BENCH=warp RUNS=${RUNS:-3} ROW_WIDTH=36
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/warpbench
make=$B/native-bench/tgabench
bench_built "$ours" "$make"
if ! command -v gm >/dev/null; then
  echo "$BENCH: installing graphicsmagick"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends graphicsmagick >/dev/null
fi
bench_tools convert gm
bench_scratch

"$make" make 4000 4000 "$tmp/big.ppm"
"$make" make 2000 2000 "$tmp/half.ppm"
points=$("$ours" points 4000 4000)
echo "   whole processes, PPM in and out; ours: both passes banded over every processor, and on one"
for kind in plain phong; do
  echo "big.ppm on the moved 10x10 mesh, Horz and Vert ($kind)"
  read -r ta ma < <(measure "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind")
  read -r t1 m1 < <(measure "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind 1")
  ia=$(inner "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind") i1=$(inner "'$ours' '$tmp/big.ppm' '$tmp/o.ppm' $kind 1")
  row "ours, all processors" "$ta" "$ma"
  row "ours, one band" "$t1" "$m1"
  if [ "$kind" = plain ]; then
    read -r tm mm < <(RUNS=1 measure "convert '$tmp/big.ppm' -distort Shepards '$points' '$tmp/m.ppm'")
    row "ImageMagick -distort Shepards" "$tm" "$mm"
    printf "   ImageMagick / ours %.2f (above 1: ours faster)\n" "$(echo "$tm / $ta" | bc -l)"
  fi
  printf "   passes alone %.3f s banded, %.3f s one band (%.2fx on %d processors)\n" \
    "$ia" "$i1" "$(echo "$i1 / $ia" | bc -l)" "$(nproc)"
done
echo "half.ppm enlarged twice on a 1x1 mesh"
read -r ta ma < <(measure "'$ours' '$tmp/half.ppm' '$tmp/o.ppm' double")
read -r tg mg < <(measure "gm convert '$tmp/half.ppm' -sample 200% '$tmp/g.ppm'")
row "ours, all processors" "$ta" "$ma"
row "GraphicsMagick -sample 200%" "$tg" "$mg"
cmp -s "$tmp/o.ppm" "$tmp/g.ppm" && echo "   the same pixels as GraphicsMagick's" || echo "   pixels differ from GraphicsMagick's"
printf "   GraphicsMagick / ours %.2f (above 1: ours faster)\n" "$(echo "$tg / $ta" | bc -l)"
