#!/usr/bin/env bash
# Targa speed on a 5000 x 5000 24-bit picture, uncompressed and run-length:
# our codec (native release build) beside netpbm's tgatoppm/ppmtotga and
# ImageMagick on the same files in the same run, and our whole read through
# the driver table under wine (zconv). Best of three runs of each program.
#   bench/formats.sh BUILD     (./zadiri bench formats)
set -euo pipefail
B=${1:?usage: formats.sh BUILD}
tgabench=$B/native-bench/tgabench
zconv=$B/win64/zconv.exe
magick=/usr/bin/convert
for need in "$tgabench" "$zconv"; do
  [ -x "$need" ] || { echo "formats: $need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
for tool in tgatoppm ppmtotga "$magick"; do
  command -v "$tool" >/dev/null || { echo "formats: $tool is missing" >&2; exit 1; }
done
W=5000 H=5000
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-formats-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Wall time of a command in seconds, the best of three runs.
best() {
  local b="" t0 t1 t
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "formats: '$*' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
# The codec's own figure (printed by tgabench), the best of three runs.
inner() {
  local b="" t
  for _ in 1 2 3; do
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
start=$(best wine "$zconv" "$tmp/tiny.tga" -)
echo "full read through the driver table under wine (zconv IN -; wine start-up alone: $(printf %.3f "$start") s)"
for kind in plain rle; do
  f=$tmp/$kind.tga
  z=$(best wine "$zconv" "$f" -)
  netpbm=$(best sh_wait "tgatoppm '$f' > /dev/null")
  im=$(best sh_wait "'$magick' '$f' ppm:- > /dev/null")
  line "zconv $kind vs tgatoppm" "$z" "$netpbm" "tgatoppm"
  line "zconv $kind vs ImageMagick convert" "$z" "$im" "convert"
done
