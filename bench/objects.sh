#!/usr/bin/env bash
# Vector objects into pixels beside ImageMagick's -draw: 2,000 ovals and a
# path of 4,000 vertices on a white SIZE x SIZE picture (default 4000; at
# 10000 ImageMagick spends most of an hour on the ovals alone; ours is also
# timed alone at 10000 x 10000, FULL_SIZE, unless SIZE is that), with
# and without anti-aliasing (ours 4 x 4 coverage, ImageMagick's own; +antialias
# without), PPM out. ImageMagick's policy here refuses @file arguments: the
# shapes go on its command line. Wall time of the whole process (best of $RUNS, default
# 3), its peak memory, and our drawing alone. Then soft fills: one oval
# inscribed in a SOFT_SIZE x SOFT_SIZE picture (default 4000) whose mask is box
# averaged over (2r + 1)^2 at r = 2, 16 and 128, beside ImageMagick's
# -statistic Mean over the same window on the same oval, both on one thread
# (ours the median of SOFT_RUNS processes, default 9, wall and processor time);
# ImageMagick takes minutes a megapixel here (about 140 us a pixel, whatever
# the window), so it runs once on a MAGICK_SIZE picture (default 250) and
# both are given in megapixels a second.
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

soft=${SOFT_SIZE:-4000}
msize=${MAGICK_SIZE:-250}
sruns=${SOFT_RUNS:-9}
echo "   soft fill of an oval, ours $soft x $soft (drawing alone: each process the best of five draws, the median of $sruns processes, the radii taken in turn), ImageMagick -statistic Mean $msize x $msize (whole process, one run), one thread each"
: >"$tmp/soft"
for _ in $(seq "$sruns"); do
  for r in 2 16 128; do
    echo "$r $("$ours" soft "$r" "$soft" "$soft" "$tmp/o.ppm")" >>"$tmp/soft"
  done
done
# The median of column $2 (wall) or $3 (processor) of radius $1's lines.
median() { awk -v r="$1" -v c="$2" '$1 == r { print $c }' "$tmp/soft" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
w2=$(median 2 2) c2=$(median 2 3)
for r in 2 16 128; do
  k=$((2 * r + 1))
  io=$(median "$r" 2) cpu=$(median "$r" 3)
  m=$((msize / 8)) c=$(((msize - 1) / 2))
  rad=$(((msize - 1 - 2 * m) / 2))
  read -r tm mm < <(RUNS=1 measure "MAGICK_THREAD_LIMIT=1 convert -size ${msize}x$msize xc:black -fill white +antialias -draw 'ellipse $c,$c $rad,$rad 0,360' -statistic Mean ${k}x$k '$tmp/m.pgm'")
  ours_rate=$(echo "$soft * $soft / $io / 1000000" | bc -l)
  magick_rate=$(echo "$msize * $msize / $tm / 1000000" | bc -l)
  printf "   r = %3d: ours %7.4f s wall (%.2f x r = 2), %7.4f s processor (%.2f x r = 2), %8.1f Mpixel/s; ImageMagick %7.3f s (%8.4f Mpixel/s); ours / ImageMagick %.0f x the rate\n" \
    "$r" "$io" "$(echo "$io / $w2" | bc -l)" "$cpu" "$(echo "$cpu / $c2" | bc -l)" "$ours_rate" "$tm" "$magick_rate" "$(echo "$ours_rate / $magick_rate" | bc -l)"
done
rm -f "$tmp/o.ppm" "$tmp/m.pgm"
