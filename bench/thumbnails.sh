#!/usr/bin/env bash
# Thumbnails of a folder of pictures into the box of the browser (80 x 80):
# ours (decode, sample, one catalog) beside ImageMagick (-sample and
# -thumbnail), GraphicsMagick (gm mogrify -thumbnail) and libvips
# (vipsthumbnail), each over the same $COUNT Targa files of $SIZE (default
# 200 of 3000x2000), then as many JPEG files (quality 75, 4:2:0). Ours reads
# a JPEG as the program does, through the image-format library at the
# thumbnail's size: decoded from the DCT at the least of 1/8, 1/4, 1/2 that
# still holds the thumbnail, then averaged down; ImageMagick's -thumbnail and
# vipsthumbnail shrink JPEGs on load too. Wall time of the whole process
# (best of $RUNS, default 3) and its peak memory, the load average beside.
#   bench/thumbnails.sh BUILD     (./zadiri bench thumbnails)
set -euo pipefail
B=${1:?usage: thumbnails.sh BUILD}
BENCH=thumbnails RUNS=${RUNS:-3} ROW_WIDTH=34
COUNT=${COUNT:-200} SIZE=${SIZE:-3000x2000}
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/thumbbench
make=$B/native-bench/tgabench
bench_built "$ours" "$make"
bench_install_vips
if ! command -v gm >/dev/null; then
  echo "$BENCH: installing graphicsmagick"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends graphicsmagick >/dev/null
fi
bench_tools mogrify gm vipsthumbnail ppmtotga cjpeg
bench_scratch

"$make" make "${SIZE%x*}" "${SIZE#*x}" "$tmp/one.ppm"
for kind in tga jpg; do
  rm -rf "$tmp/in" "$tmp/im" "$tmp/gm" "$tmp/vips"
  mkdir -p "$tmp/in" "$tmp/im" "$tmp/gm" "$tmp/vips"
  if [ $kind = tga ]; then
    ppmtotga -rgb -norle "$tmp/one.ppm" >"$tmp/one.$kind"
  else
    cjpeg -quality 75 -sample 2x2 "$tmp/one.ppm" >"$tmp/one.$kind"
  fi
  for i in $(seq -w 1 "$COUNT"); do ln "$tmp/one.$kind" "$tmp/in/p$i.$kind"; done
  echo "$COUNT $kind files of $SIZE to 80 x 80; whole processes, best of $RUNS runs; load $(cut -d' ' -f1-3 /proc/loadavg)"
  read -r to mo < <(measure "'$ours' 80 80 '$tmp/cat' '$tmp/in/'*.$kind")
  read -r ts ms < <(measure "mogrify -path '$tmp/im' -format ppm -sample 80x80 '$tmp/in/'*.$kind")
  read -r tt mt < <(measure "mogrify -path '$tmp/im' -format ppm -thumbnail 80x80 '$tmp/in/'*.$kind")
  read -r tg mg < <(measure "gm mogrify -create-directories -output-directory '$tmp/gm' -format ppm -thumbnail 80x80 '$tmp/in/'*.$kind")
  read -r tv mv < <(measure "vipsthumbnail '$tmp/in/'*.$kind --size 80x80 -o '$tmp/vips/%s.ppm'")
  row "ours, into one catalog" "$to" "$mo"
  row "ImageMagick mogrify -sample" "$ts" "$ms"
  row "ImageMagick mogrify -thumbnail" "$tt" "$mt"
  row "GraphicsMagick mogrify -thumbnail" "$tg" "$mg"
  row "vipsthumbnail" "$tv" "$mv"
  printf "   peers / ours: %.2f %.2f %.2f %.2f (above 1: ours faster)\n" "$(echo "$ts / $to" | bc -l)" \
    "$(echo "$tt / $to" | bc -l)" "$(echo "$tg / $to" | bc -l)" "$(echo "$tv / $to" | bc -l)"
done
