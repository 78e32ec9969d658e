#!/usr/bin/env bash
# Targa, TIFF and BMP speed on a 5000 x 5000 24-bit picture: Targa
# uncompressed and run-length, TIFF uncompressed, LZW and LZW with the
# predictor, BMP. Our codecs (native release build) beside netpbm's
# tgatoppm/ppmtotga, tifftopnm/tiffcp, bmptopnm/ppmtobmp and ImageMagick on
# the same files in the same run, and our whole read through the driver table
# under wine (zconv). Each pair does the same work: TIFF decodes write a PPM as
# tifftopnm does (samples turned into pixels), TIFF copies decode and write a
# TIFF a row at a time as the file stores it, as tiffcp does, encodes start
# from the same PPM as pnmtotiff. Best of $RUNS runs of each program
# (default 5; 3 for the runs under wine).
#   bench/formats.sh BUILD     (./zadiri bench formats)
set -euo pipefail
B=${1:?usage: formats.sh BUILD}
tgabench=$B/native-bench/tgabench
tifbmpbench=$B/native-bench/tifbmpbench
zconv=$B/win64/zconv.exe
magick=/usr/bin/convert
for need in "$tgabench" "$tifbmpbench" "$zconv"; do
  [ -x "$need" ] || { echo "formats: $need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
for tool in tgatoppm ppmtotga tifftopnm tiffcp pnmtotiff bmptopnm ppmtobmp "$magick"; do
  command -v "$tool" >/dev/null || { echo "formats: $tool is missing" >&2; exit 1; }
done
W=5000 H=5000
RUNS=${RUNS:-5}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-formats-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Wall time of a command in seconds, the best of $RUNS runs.
best() {
  local b="" t0 t1 t
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "formats: '$*' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
# The codec's own figure (printed by the program), the best of $RUNS runs.
inner() {
  local b="" t
  for _ in $(seq "$RUNS"); do
    t=$("$@" | awk '{print $1}')
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
line() { # what, ours, theirs, their name
  printf "   %-44s %7.3f s  vs %7.3f s %-16s ratio %5.2f %s\n" "$1" "$2" "$3" "$4" "$(echo "$3 / $2" | bc -l)" \
    "$( [ "$(echo "$2 < $3" | bc -l)" = 1 ] && echo "(ours faster)" || echo "(ours SLOWER)")"
}
sh_wait() { sh -c "$1"; }
# Our run: its best time into $ours, and the title with the program's own
# figure (of the second command when one is given).
#   run_ours TITLE NOTE "COMMAND" ["COMMAND FOR THE OWN FIGURE"]
run_ours() {
  ours=$(best sh_wait "$3")
  echo "$1 (ours: $2 $(inner sh_wait "${4:-$3}") s inside the process)"
}
# A line of ours beside another program timed here: vs WHAT OURS "COMMAND" NAME
vs() { line "$1" "$2" "$(best sh_wait "$3")" "$4"; }

"$tgabench" make $W $H "$tmp/in.ppm"
ppmtotga -rgb -norle "$tmp/in.ppm" > "$tmp/plain.tga"
ppmtotga -rgb "$tmp/in.ppm" > "$tmp/rle.tga"
"$tgabench" encode "$tmp/in.ppm" "$tmp/one.tga" plain >/dev/null
printf 'P6\n1 1\n255\n\0\0\0' > "$tmp/tiny.ppm"
ppmtotga -rgb -norle "$tmp/tiny.ppm" > "$tmp/tiny.tga"
echo "   picture: ${W} x ${H}, 24 bits; plain $(stat -c %s "$tmp/plain.tga") bytes, run-length $(stat -c %s "$tmp/rle.tga") bytes"
echo "   ratio = their time / ours (above 1: ours is faster); tools are timed as whole processes with output to /dev/null"

for kind in plain rle; do
  f=$tmp/$kind.tga
  run_ours "decode $kind" "codec alone" "'$tgabench' decode '$f'"
  vs "tgabench decode vs tgatoppm" "$ours" "tgatoppm '$f' > /dev/null" "tgatoppm"
  vs "tgabench decode vs ImageMagick convert" "$ours" "'$magick' '$f' ppm:- > /dev/null" "convert"
done
for kind in plain rle; do
  if [ $kind = plain ]; then norle=" -norle" compress=none; else norle="" compress=RLE; fi
  run_ours "encode $kind from a PPM" "codec alone" "'$tgabench' encode '$tmp/in.ppm' /dev/null $kind"
  vs "tgabench encode vs ppmtotga" "$ours" "ppmtotga -rgb$norle '$tmp/in.ppm' > /dev/null" "ppmtotga"
  vs "tgabench encode vs ImageMagick convert" "$ours" "'$magick' '$tmp/in.ppm' -compress $compress tga:- > /dev/null" "convert"
done

# The program's own read: registry, driver table, image-file layer and row
# store, under wine; wine's start-up is shown by a 1 x 1 file.
start=$(RUNS=3 best wine "$zconv" "$tmp/tiny.tga" -)
echo "full read through the driver table under wine (zconv IN -; wine start-up alone: $(printf %.3f "$start") s)"
for kind in plain rle; do
  f=$tmp/$kind.tga
  z=$(RUNS=3 best wine "$zconv" "$f" -)
  vs "zconv $kind vs tgatoppm" "$z" "tgatoppm '$f' > /dev/null" "tgatoppm"
  vs "zconv $kind vs ImageMagick convert" "$z" "'$magick' '$f' ppm:- > /dev/null" "convert"
done

# TIFF and BMP: our codecs beside libtiff's tools, netpbm and ImageMagick.
pnmtotiff -truecolor "$tmp/in.ppm" > "$tmp/t0.tif" 2>/dev/null
tiffcp -c none "$tmp/t0.tif" "$tmp/plain.tif"
tiffcp -c lzw "$tmp/t0.tif" "$tmp/lzw.tif"
tiffcp -c lzw:2 "$tmp/t0.tif" "$tmp/lzwp.tif"
ppmtobmp -bpp 24 "$tmp/in.ppm" > "$tmp/in.bmp" 2>/dev/null
echo "   TIFF: plain $(stat -c %s "$tmp/plain.tif"), LZW $(stat -c %s "$tmp/lzw.tif"), LZW+predictor $(stat -c %s "$tmp/lzwp.tif") bytes; BMP $(stat -c %s "$tmp/in.bmp") bytes"
for kind in plain lzw lzwp; do
  f=$tmp/$kind.tif
  copy=$(best sh_wait "'$tifbmpbench' copy '$f' '$tmp/out_ours.tif' tif")
  run_ours "decode TIFF $kind" "decode alone, no output," "'$tifbmpbench' decode '$f' /dev/null" "'$tifbmpbench' decode '$f'"
  vs "to a PPM: tifbmpbench decode vs tifftopnm" "$ours" "tifftopnm '$f' > /dev/null" "tifftopnm"
  vs "to a plain TIFF: tifbmpbench copy vs tiffcp" "$copy" "tiffcp -c none '$f' '$tmp/out_lib.tif'" "tiffcp -c none"
  vs "to a PPM: tifbmpbench decode vs ImageMagick" "$ours" "'$magick' '$f' ppm:- > /dev/null" "convert"
done
for kind in tif lzw; do
  c=$([ $kind = tif ] && echo none || echo lzw)
  copy=$(best sh_wait "'$tifbmpbench' copy '$tmp/plain.tif' '$tmp/out_ours.tif' $kind")
  run_ours "encode TIFF $c" "encode alone, pixels in memory," "'$tifbmpbench' encode '$tmp/in.ppm' '$tmp/out_ours.tif' $kind"
  vs "from a PPM: tifbmpbench encode vs pnmtotiff" "$ours" "pnmtotiff -truecolor -$c '$tmp/in.ppm' > '$tmp/out_lib.tif'" "pnmtotiff -$c"
  vs "from a plain TIFF: tifbmpbench copy vs tiffcp" "$copy" "tiffcp -c $c '$tmp/plain.tif' '$tmp/out_lib.tif'" "tiffcp -c $c"
  vs "from a PPM: tifbmpbench encode vs ImageMagick" "$ours" "'$magick' '$tmp/in.ppm' -compress $([ $kind = tif ] && echo None || echo LZW) '$tmp/out_im.tif'" "convert"
done
run_ours "decode BMP 24 bits" "codec alone" "'$tifbmpbench' decode '$tmp/in.bmp'"
vs "tifbmpbench decode vs bmptopnm" "$ours" "bmptopnm '$tmp/in.bmp' > /dev/null" "bmptopnm"
vs "tifbmpbench decode vs ImageMagick convert" "$ours" "'$magick' '$tmp/in.bmp' ppm:- > /dev/null" "convert"
run_ours "encode BMP 24 bits from a PPM" "codec alone" "'$tifbmpbench' encode '$tmp/in.ppm' '$tmp/out_ours.bmp' bmp"
vs "tifbmpbench encode vs ppmtobmp" "$ours" "ppmtobmp -bpp 24 '$tmp/in.ppm' > /dev/null" "ppmtobmp"
vs "tifbmpbench encode vs ImageMagick convert" "$ours" "'$magick' '$tmp/in.ppm' BMP3:- > /dev/null" "convert"
for f in plain.tif lzw.tif in.bmp; do
  z=$(RUNS=3 best wine "$zconv" "$tmp/$f" -)
  vs "zconv $f (whole read under wine) vs ImageMagick" "$z" "'$magick' '$tmp/$f' ppm:- > /dev/null" "convert"
done
