#!/usr/bin/env bash
# Copy and one-to-one paste of a 10000 x 10000 RGB picture: ours by a queue
# in ZADIRI.EXE under wine (open, EDIT:COPY, EDIT:PASTE LOCATE=1,1, save as
# Targa), its open and save alone subtracted; beside ImageMagick (-crop and
# -composite) and libvips (extract_area and insert) on their own fast
# formats, in the same run, with peak memory and the ratio to a memcpy of
# the picture. Then the same queue with a small image-memory budget, so that
# the clipboard spills to its file: the pictures written must be equal.
#   bench/clipboard.sh BUILD     (./zadiri bench clipboard)
# Best of $RUNS runs of each (default 3).
set -euo pipefail
B=${1:?usage: clipboard.sh BUILD}
win=$B/win64
for need in ZADIRI.EXE ZARAZ.DLL; do
  [ -f "$win/$need" ] || { echo "clipboard: $win/$need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
for tool in convert vips winepath wine bc python3 cmp /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "clipboard: $tool is missing" >&2; exit 1; }
done
W=10000 H=10000
RUNS=${RUNS:-3}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-clipboard-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/prog" "$tmp/small"
cp "$win/ZADIRI.EXE" "$win/ZARAZ.DLL" "$tmp/prog/"
cp "$win/ZADIRI.EXE" "$win/ZARAZ.DLL" "$tmp/small/"
# Image memory of 1 % of the machine: the clipboard's rows go to its spill file.
printf 'MaxImageMemory, 1\n' > "$tmp/small/ZADIRI.INI"

# "seconds peak-MB" of a shell command: the best time of $RUNS runs, the memory of that run.
best() {
  local b="" m="" t0 t1 t
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    /usr/bin/time -f %M -o "$tmp/mem" sh -c "$1" >"$tmp/out.log" 2>&1 || {
      echo "clipboard: '$1' failed:" >&2; tail -5 "$tmp/out.log" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; m=$(( $(cat "$tmp/mem") / 1024 )); fi
  done
  echo "$b $m"
}
wpath() { winepath -w "$1" 2>/dev/null; }
queue() { # FILE LINES OUT
  printf 'FILE:OPEN FILENAME="%s"\r\n%sFILE:SAVE-AS FILENAME="%s"\r\nFILE:EXIT\r\n' \
    "$(wpath "$tmp/pic.tga")" "$2" "$(wpath "$3")" > "$1"
}

vips black "$tmp/black.v" $W $H --bands 3
vips linear "$tmp/black.v" "$tmp/lin.v" "1 1 1" "40 120 200" --uchar
vips copy "$tmp/lin.v" "$tmp/pic.v" --interpretation srgb
# libvips may be built without a Targa writer: the Targa file by ImageMagick.
vips copy "$tmp/pic.v" "$tmp/pic.ppm"
convert "$tmp/pic.ppm" "$tmp/pic.tga"
convert "$tmp/pic.tga" "$tmp/pic.mpc"
rm -f "$tmp/pic.ppm"
# The lines as they are: a command substitution would cut the last line's
# line feed and leave its carriage return to join it to the next.
paste=$'EDIT:COPY\r\nEDIT:PASTE LOCATE=1,1\r\n'
queue "$tmp/prog/plain.QUE" "" "$tmp/plain.tga"
queue "$tmp/prog/paste.QUE" "$paste" "$tmp/ours.tga"
queue "$tmp/small/paste.QUE" "$paste" "$tmp/small.tga"
read -r plain plainm < <(best "cd '$tmp/prog' && timeout 900 wine ./ZADIRI.EXE plain.QUE")
read -r ours oursm < <(best "cd '$tmp/prog' && timeout 900 wine ./ZADIRI.EXE paste.QUE")
read -r small smallm < <(best "cd '$tmp/small' && timeout 1800 wine ./ZADIRI.EXE paste.QUE")
read -r im imm < <(best "convert '$tmp/pic.mpc' \\( +clone -crop ${W}x${H}+0+0 +repage \\) -geometry +1+1 -composite '$tmp/im.mpc'")
read -r vi vim < <(best "vips extract_area '$tmp/pic.v' '$tmp/crop.v' 0 0 $W $H && vips insert '$tmp/pic.v' '$tmp/crop.v' '$tmp/vips.v' 1 1")
copy=$(python3 -c "
import time
b = bytearray($W * $H * 3)
best = 9e9
for _ in range(3):
    t = time.perf_counter(); c = bytes(b); best = min(best, time.perf_counter() - t)
print(best)")
ms() { printf '%.0f' "$(echo "$1 * 1000" | bc -l)"; }
work=$(echo "$ours - $plain" | bc -l)
printf 'ours: copy + paste %s ms (whole queue %s ms, open and save alone %s ms, %s MB)\n' \
  "$(ms "$work")" "$(ms "$ours")" "$(ms "$plain")" "$oursm"
printf 'ours, spilling clipboard: whole queue %s ms (%s MB)\n' "$(ms "$small")" "$smallm"
printf 'ImageMagick -crop, -composite: %s ms (%s MB)\n' "$(ms "$im")" "$imm"
printf 'libvips extract_area, insert: %s ms (%s MB)\n' "$(ms "$vi")" "$vim"
printf 'memcpy of the picture: %s ms\n' "$(ms "$copy")"
printf 'ratios: ours / ImageMagick %.2f, ours / libvips %.2f, ours / memcpy %.1f\n' \
  "$(echo "$work / $im" | bc -l)" "$(echo "$work / $vi" | bc -l)" "$(echo "$work / $copy" | bc -l)"
if cmp -s "$tmp/ours.tga" "$tmp/small.tga"; then
  echo "the spilling run wrote the same picture"
else
  echo "clipboard: the spilling run wrote another picture" >&2
  exit 1
fi
