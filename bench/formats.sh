#!/usr/bin/env bash
# Targa, TIFF and BMP speed on a 5000 x 5000 24-bit picture: Targa
# uncompressed and run-length, TIFF uncompressed, LZW and LZW with the
# predictor, BMP. Our codecs (native release build) beside netpbm's
# tgatoppm/ppmtotga, tifftopnm/tiffcp, bmptopnm/ppmtobmp and ImageMagick on
# the same files in the same run, and our whole read through the driver table
# under wine (zconv). Each pair does the same work: TIFF decodes write a PPM as
# tifftopnm does, TIFF copies decode and write a TIFF as tiffcp does, encodes
# start from the same PPM as pnmtotiff. Best of $RUNS runs of each program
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
  ours=$(best sh_wait "'$tgabench' decode '$f'")
  own=$(inner "$tgabench" decode "$f")
  netpbm=$(best sh_wait "tgatoppm '$f' > /dev/null")
  im=$(best sh_wait "'$magick' '$f' ppm:- > /dev/null")
  echo "decode $kind (ours: codec alone $own s inside the process)"
  line "tgabench decode vs tgatoppm" "$ours" "$netpbm" "tgatoppm"
  line "tgabench decode vs ImageMagick convert" "$ours" "$im" "convert"
done
for kind in plain rle; do
  ours=$(best sh_wait "'$tgabench' encode '$tmp/in.ppm' /dev/null $kind")
  own=$(inner "$tgabench" encode "$tmp/in.ppm" /dev/null $kind)
  if [ $kind = plain ]; then
    netpbm=$(best sh_wait "ppmtotga -rgb -norle '$tmp/in.ppm' > /dev/null")
    im=$(best sh_wait "'$magick' '$tmp/in.ppm' -compress none tga:- > /dev/null")
  else
    netpbm=$(best sh_wait "ppmtotga -rgb '$tmp/in.ppm' > /dev/null")
    im=$(best sh_wait "'$magick' '$tmp/in.ppm' -compress RLE tga:- > /dev/null")
  fi
  echo "encode $kind from a PPM (ours: codec alone $own s inside the process)"
  line "tgabench encode vs ppmtotga" "$ours" "$netpbm" "ppmtotga"
  line "tgabench encode vs ImageMagick convert" "$ours" "$im" "convert"
done

# The program's own read: registry, driver table, image-file layer and row
# store, under wine; wine's start-up is shown by a 1 x 1 file.
start=$(RUNS=3 best wine "$zconv" "$tmp/tiny.tga" -)
echo "full read through the driver table under wine (zconv IN -; wine start-up alone: $(printf %.3f "$start") s)"
for kind in plain rle; do
  f=$tmp/$kind.tga
  z=$(RUNS=3 best wine "$zconv" "$f" -)
  netpbm=$(best sh_wait "tgatoppm '$f' > /dev/null")
  im=$(best sh_wait "'$magick' '$f' ppm:- > /dev/null")
  line "zconv $kind vs tgatoppm" "$z" "$netpbm" "tgatoppm"
  line "zconv $kind vs ImageMagick convert" "$z" "$im" "convert"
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
  ours=$(best sh_wait "'$tifbmpbench' decode '$f' /dev/null")
  own=$(inner "$tifbmpbench" decode "$f")
  lib=$(best sh_wait "tifftopnm '$f' > /dev/null")
  copy=$(best sh_wait "'$tifbmpbench' copy '$f' '$tmp/out_ours.tif' tif")
  lcp=$(best sh_wait "tiffcp -c none '$f' '$tmp/out_lib.tif'")
  im=$(best sh_wait "'$magick' '$f' ppm:- > /dev/null")
  echo "decode TIFF $kind (ours: decode alone, no output, $own s inside the process)"
  line "to a PPM: tifbmpbench decode vs tifftopnm" "$ours" "$lib" "tifftopnm"
  line "to a plain TIFF: tifbmpbench copy vs tiffcp" "$copy" "$lcp" "tiffcp -c none"
  line "to a PPM: tifbmpbench decode vs ImageMagick" "$ours" "$im" "convert"
done
for kind in tif lzw; do
  c=$([ $kind = tif ] && echo none || echo lzw)
  ours=$(best sh_wait "'$tifbmpbench' encode '$tmp/in.ppm' '$tmp/out_ours.tif' $kind")
  own=$(inner "$tifbmpbench" encode "$tmp/in.ppm" "$tmp/out_ours.tif" $kind)
  pnm=$(best sh_wait "pnmtotiff -truecolor -$c '$tmp/in.ppm' > '$tmp/out_lib.tif'")
  copy=$(best sh_wait "'$tifbmpbench' copy '$tmp/plain.tif' '$tmp/out_ours.tif' $kind")
  lcp=$(best sh_wait "tiffcp -c $c '$tmp/plain.tif' '$tmp/out_lib.tif'")
  im=$(best sh_wait "'$magick' '$tmp/in.ppm' -compress $([ $kind = tif ] && echo None || echo LZW) '$tmp/out_im.tif'")
  echo "encode TIFF $c (ours: encode alone, pixels in memory, $own s inside the process)"
  line "from a PPM: tifbmpbench encode vs pnmtotiff" "$ours" "$pnm" "pnmtotiff -$c"
  line "from a plain TIFF: tifbmpbench copy vs tiffcp" "$copy" "$lcp" "tiffcp -c $c"
  line "from a PPM: tifbmpbench encode vs ImageMagick" "$ours" "$im" "convert"
done
ours=$(best sh_wait "'$tifbmpbench' decode '$tmp/in.bmp'")
own=$(inner "$tifbmpbench" decode "$tmp/in.bmp")
np=$(best sh_wait "bmptopnm '$tmp/in.bmp' > /dev/null")
im=$(best sh_wait "'$magick' '$tmp/in.bmp' ppm:- > /dev/null")
echo "decode BMP 24 bits (ours: codec alone $own s inside the process)"
line "tifbmpbench decode vs bmptopnm" "$ours" "$np" "bmptopnm"
line "tifbmpbench decode vs ImageMagick convert" "$ours" "$im" "convert"
ours=$(best sh_wait "'$tifbmpbench' encode '$tmp/in.ppm' '$tmp/out_ours.bmp' bmp")
own=$(inner "$tifbmpbench" encode "$tmp/in.ppm" "$tmp/out_ours.bmp" bmp)
np=$(best sh_wait "ppmtobmp -bpp 24 '$tmp/in.ppm' > /dev/null")
im=$(best sh_wait "'$magick' '$tmp/in.ppm' BMP3:- > /dev/null")
echo "encode BMP 24 bits from a PPM (ours: codec alone $own s inside the process)"
line "tifbmpbench encode vs ppmtobmp" "$ours" "$np" "ppmtobmp"
line "tifbmpbench encode vs ImageMagick convert" "$ours" "$im" "convert"
for f in plain.tif lzw.tif in.bmp; do
  z=$(RUNS=3 best wine "$zconv" "$tmp/$f" -)
  line "zconv $f (whole read under wine) vs ImageMagick" "$z" "$(best sh_wait "'$magick' '$tmp/$f' ppm:- > /dev/null")" "convert"
done
