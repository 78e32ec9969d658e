#!/usr/bin/env bash
# A contact sheet of $COUNT pictures of $SIZE (default 48 of 3000x2000,
# Targa) read from their originals, 6 x 8 cells on a Letter page at 300 dpi:
# ours into an enhanced metafile through the sheets' own drawing under wine
# (sheetbench.exe), beside ImageMagick montage, GraphicsMagick montage and
# libvips (vipsthumbnail into the cells' size, then arrayjoin), each into a
# picture of the page's cells. Wall time of the whole process (best of
# $RUNS, default 3) and its peak memory; ours also inside its process.
#   bench/contactsheets.sh BUILD     (./zadiri bench contactsheets)
set -euo pipefail
B=${1:?usage: contactsheets.sh BUILD}
BENCH=contactsheets RUNS=${RUNS:-3} ROW_WIDTH=40
COUNT=${COUNT:-48} SIZE=${SIZE:-3000x2000}
. "$(dirname "$0")/lib/frame.sh"
ours=$B/win64/sheetbench.exe
make=$B/native-bench/tgabench
bench_built "$make"
[ -f "$ours" ] || { echo "$BENCH: $ours is missing (./zadiri bench builds it)" >&2; exit 1; }
bench_install_vips
bench_tools montage gm vips vipsthumbnail ppmtotga wine
bench_scratch

mkdir -p "$tmp/in" "$tmp/vips"
"$make" make "${SIZE%x*}" "${SIZE#*x}" "$tmp/one.ppm"
ppmtotga -rgb -norle "$tmp/one.ppm" >"$tmp/one.tga"
for i in $(seq -w 1 "$COUNT"); do ln "$tmp/one.tga" "$tmp/in/p$i.tga"; done
# The cells as the sheet lays them out: half-inch margins, a quarter inch
# (75 pixels) between cells, 6 x 8 on 7.5 x 10 inches: 312 x 309 pixels.
cell=312x309 gap=75
win=$(winepath -w "$tmp/in" 2>/dev/null)
echo "$COUNT Targa files of $SIZE, 6 x 8 cells of $cell at 300 dpi; whole processes, best of $RUNS runs"
echo "   load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
best_inner="" best_peak=""
for _ in $(seq "$RUNS"); do
  read -r t p < <(wine "$ours" "$win" 6 8 300 "$(winepath -w "$tmp")\\sheet.emf" 2>/dev/null | tr -d '\r' | tail -1)
  if [ -z "$best_inner" ] || below "$t" "$best_inner"; then best_inner=$t best_peak=$p; fi
done
read -r to mo < <(measure "wine '$ours' '$win' 6 8 300 '$(winepath -w "$tmp")\\sheet.emf'")
read -r ti mi < <(measure "montage '$tmp/in/'*.tga -tile 6x8 -geometry $cell+$((gap / 2))+$((gap / 2)) -background white '$tmp/im.ppm'")
read -r tg mg < <(measure "gm montage '$tmp/in/'*.tga -tile 6x8 -geometry $cell+$((gap / 2))+$((gap / 2)) -background white '$tmp/gm.ppm'")
read -r tv mv < <(measure "vipsthumbnail '$tmp/in/'*.tga --size $cell -o '$tmp/vips/%s.v' && vips arrayjoin \"\$(ls '$tmp/vips/'*.v | tr '\n' ' ')\" '$tmp/vips.v' --across 6 --shim $gap")
row "ours into EMF (inside the process)" "$best_inner" "$(printf '%.0f' "$(echo "$best_peak * 1024" | bc -l)")"
row "ours into EMF (wine process)" "$to" "$mo"
row "ImageMagick montage" "$ti" "$mi"
row "GraphicsMagick montage" "$tg" "$mg"
row "vipsthumbnail + vips arrayjoin" "$tv" "$mv"
printf "   peers / ours (inside): %.2f %.2f %.2f; peers / ours (wine process): %.2f %.2f %.2f (above 1: ours faster)\n" \
  "$(echo "$ti / $best_inner" | bc -l)" "$(echo "$tg / $best_inner" | bc -l)" "$(echo "$tv / $best_inner" | bc -l)" \
  "$(echo "$ti / $to" | bc -l)" "$(echo "$tg / $to" | bc -l)" "$(echo "$tv / $to" | bc -l)"
echo "   load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
