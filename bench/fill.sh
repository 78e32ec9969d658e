#!/usr/bin/env bash
# The seed fill on a 10000 x 10000 RGB picture beside ImageMagick's
# -floodfill, PPM in and out: one large region (a background round drawn
# shapes, made by ImageMagick) and a fragmented one (a maze of one-pixel
# corridors, half the columns a span of their own on every row). Ours: the
# flood kernel over the picture in memory as the program runs it, over a
# 1-bit visited mask, then the rows reached painted. Wall
# time of the whole process (best of $RUNS, default 1), its peak memory, the
# flood alone, and ImageMagick's time less its own read and write of the
# same PPM; the two pictures written must be equal. Then the program itself:
# ZADIRI.EXE on the picture as an uncompressed Targa, the seed fill clicked
# by bench/fillprogram.cpp, at the first start's image memory and at the
# smallest budget the settings give (MaxImageMemory 1 % of the physical
# memory), below the picture's 400 MB, so that the picture and the fill's
# masks page through the spill file, and at a 64 MB budget: 1 % of the
# available memory, which the run reads as 6.25 GiB from a /proc/meminfo of
# its own mount namespace (the settings go no lower than 1 %); the pictures
# saved must equal ImageMagick's.
#   bench/fill.sh BUILD     (./zadiri bench fill)
set -euo pipefail
B=${1:?usage: fill.sh BUILD}
BENCH=fill RUNS=${RUNS:-1} ROW_WIDTH=34
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/fillbench
prog=$B/win64/bench/fillprogram.exe
bench_built "$ours" "$prog" "$B/win64/ZADIRI.EXE" "$B/win64/ZARAZ.DLL"
bench_tools convert ppmtotga tgatoppm wine winepath /usr/bin/time bc cmp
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
  # The program: the first start's memory, 1 % of the physical memory, 64 MB.
  ppmtotga -rgb -norle "$in" > "$tmp/picture.tga" 2>/dev/null
  sed -E 's/^(MemFree|MemAvailable):.*/\1: 6553600 kB/' /proc/meminfo > "$tmp/meminfo"
  printf 'mount --bind "%s" /proc/meminfo && exec "$@"\n' "$tmp/meminfo" > "$tmp/budget64.sh"
  for budget in "" "MaxImageMemory, 1" "64"; do
    rm -rf "$tmp/prog"; mkdir -p "$tmp/prog"
    cp "$B/win64/ZADIRI.EXE" "$B/win64/ZARAZ.DLL" "$tmp/prog/"
    ln "$tmp/picture.tga" "$tmp/prog/picture.tga"
    # Red as the primary colour (blue, green, red, alpha), as ImageMagick fills.
    from=1 ns=""
    [ "$budget" = 64 ] && from=0 budget="MaxImageMemory, 1" ns="unshare -m$([ "$(id -u)" = 0 ] || echo Ur) sh '$tmp/budget64.sh'"
    printf 'PrimaryColor, 0000FFFF000000000000000000000000\r\nImageMemoryFromTotal, %s\r\n%s\r\n' "$from" "$budget" > "$tmp/prog/ZADIRI.INI"
    read -r tp mp < <(measure "$ns timeout 3600 wine '$prog' '$(winepath -w "$tmp/prog" 2>/dev/null)' picture.tga '$(winepath -w "$tmp/prog/out.tga" 2>/dev/null)' > '$tmp/prog.log'")
    label="ZADIRI.EXE, first-start memory"
    [ -n "$budget" ] && label="ZADIRI.EXE, budget $(( $(awk '/MemTotal/ {print $2}' /proc/meminfo) / 102400 )) MB"
    [ -n "$ns" ] && label="ZADIRI.EXE, budget 64 MB"
    read -r fp kp < <(tail -1 "$tmp/prog.log" | tr -d '\r')
    row "$label" "$tp" "$kp"
    tgatoppm "$tmp/prog/out.tga" > "$tmp/p.ppm" 2>/dev/null
    same=equal; cmp -s "$tmp/p.ppm" "$tmp/m.ppm" || same=DIFFERENT
    printf "   whole run under wine (open, fill, save); the click's fill and redraw alone %.3f s; pictures %s\n" "$fp" "$same"
  done
  rm -f "$tmp/picture.tga" "$tmp/p.ppm"
done
