#!/usr/bin/env bash
# The seed fill on a 10000 x 10000 RGB picture beside ImageMagick's
# -floodfill, PPM in and out: one large region (a background round drawn
# shapes, made by ImageMagick) and a fragmented one (a maze of one-pixel
# corridors, half the columns a span of their own on every row). Ours: the
# flood kernel over the picture in memory with a 1-bit visited mask. Wall
# time of the whole process (best of $RUNS, default 1), its peak memory, the
# flood alone, and ImageMagick's time less its own read and write of the
# same PPM; the two pictures written must be equal.
#   bench/fill.sh BUILD     (./zadiri bench fill)
set -euo pipefail
B=${1:?usage: fill.sh BUILD}
BENCH=fill RUNS=${RUNS:-1} ROW_WIDTH=34
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/fillbench
bench_built "$ours"
bench_tools convert /usr/bin/time bc cmp
bench_scratch

W=10000 H=10000
convert -size ${W}x$H 'xc:rgb(200,180,40)' -fill 'rgb(10,90,200)' \
  -draw 'circle 5000,5000 5000,8000' -draw 'rectangle 500,700 2600,1900' \
  -fill 'rgb(200,180,40)' -draw 'circle 5000,5000 5000,6500' -depth 8 "$tmp/large.ppm"
"$ours" maze $W $H "$tmp/maze.ppm"
echo "   whole processes, ${W} x $H PPM in and out, best of $RUNS run(s) on $(nproc) processors"
for job in "large|10 10|rgb(200,180,40)" "maze|0 0|rgb(255,255,255)"; do
  IFS='|' read -r name seed colour <<<"$job"
  set -- $seed
  in=$tmp/$name.ppm
  echo "$name region, seed ($1, $2)"
  read -r to mo < <(measure "'$ours' '$in' '$tmp/o.ppm' $1 $2")
  read -r tm mm < <(measure "convert '$in' -fill red -floodfill +$1+$2 '$colour' '$tmp/m.ppm'")
  read -r tc mc < <(measure "convert '$in' '$tmp/c.ppm'")
  flood=$(inner "'$ours' '$in' '$tmp/o.ppm' $1 $2")
  row "ours (fillbench)" "$to" "$mo"
  row "ImageMagick -floodfill" "$tm" "$mm"
  row "ImageMagick read and write alone" "$tc" "$mc"
  same=equal; cmp -s "$tmp/o.ppm" "$tmp/m.ppm" || same=DIFFERENT
  printf "   ImageMagick / ours %.2f (above 1: ours faster); flood alone %.3f s, ImageMagick's fill alone about %.3f s; pictures %s\n" \
    "$(echo "$tm / $to" | bc -l)" "$flood" "$(echo "$tm - $tc" | bc -l)" "$same"
done
