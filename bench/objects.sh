#!/usr/bin/env bash
# Vector objects into pixels beside ImageMagick's -draw: 2,000 ovals and a
# path of 4,000 vertices on a white SIZE x SIZE picture (default 4000; at
# 10000 ImageMagick spends most of an hour on the ovals alone; ours is also
# timed alone at 10000 x 10000, FULL_SIZE, unless SIZE is that), with
# and without anti-aliasing (ours 4 x 4 coverage, ImageMagick's own; +antialias
# without), PPM out. ImageMagick's policy here refuses @file arguments: the
# shapes go on its command line. Wall time of the whole process (best of $RUNS, default
# 3), its peak memory, and our drawing alone.
#   bench/objects.sh BUILD     (./zadiri bench objects)
set -euo pipefail
B=${1:?usage: objects.sh BUILD}
BENCH=objects RUNS=${RUNS:-3} ROW_WIDTH=38
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/objbench
bench_built "$ours"
bench_tools convert /usr/bin/time bc
bench_scratch
size=${SIZE:-4000}

echo "   whole processes, $size x $size PPM out, best of $RUNS runs"
for kind in ovals path; do
  "$ours" shapes $kind "$size" "$size" "$tmp/$kind.mvg"
  for aa in "" aa; do
    magick="+antialias" label="whole pixels"
    [ -n "$aa" ] && magick="" label="anti-aliased"
    echo "$kind, $label"
    read -r to mo < <(measure "'$ours' render $kind $size $size '$tmp/o.ppm' $aa")
    read -r tm mm < <(measure "convert -size ${size}x$size xc:white -fill red $magick -draw \"\$(cat '$tmp/$kind.mvg')\" '$tmp/m.ppm'")
    io=$(inner "'$ours' render $kind $size $size '$tmp/o.ppm' $aa")
    row "ours" "$to" "$mo"
    row "ImageMagick convert -draw $magick" "$tm" "$mm"
    printf "   ImageMagick / ours %.2f (above 1: ours faster); drawing alone %.3f s, the rest is the buffer and the PPM\n" \
      "$(echo "$tm / $to" | bc -l)" "$io"
  done
done

full=${FULL_SIZE:-10000}
if [ "$full" != "$size" ]; then
  echo "   ours alone, $full x $full PPM out, best of $RUNS runs"
  for kind in ovals path; do
    for aa in "" aa; do
      label="whole pixels"
      [ -n "$aa" ] && label="anti-aliased"
      echo "$kind, $label"
      read -r to mo < <(measure "'$ours' render $kind $full $full '$tmp/o.ppm' $aa")
      row "ours" "$to" "$mo"
      printf "   drawing alone %.3f s\n" "$(inner "'$ours' render $kind $full $full '$tmp/o.ppm' $aa")"
    done
  done
  rm -f "$tmp/o.ppm"
fi
