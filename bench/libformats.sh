#!/usr/bin/env bash
# The image-format library's GIF and PCX speed on a 5000 x 5000 picture of
# 200 colours in runs: our codecs through the library's portable core (native
# release build) beside netpbm's giftopnm/pamtogif and pcxtoppm/ppmtopcx and
# ImageMagick on the same files in the same run. Whole processes are timed on
# both sides (ours reads or writes the same files), the best of $RUNS runs
# (default 5); the codec's own time inside its process is shown as well.
#   bench/libformats.sh BUILD     (./zadiri bench libformats)
set -euo pipefail
B=${1:?usage: libformats.sh BUILD}
BENCH=libformats RUNS=${RUNS:-5}
. "$(dirname "$0")/lib/frame.sh"
lib=$B/native-bench/libbench
magick=/usr/bin/convert
bench_built "$lib"
bench_tools giftopnm pamtogif pcxtoppm ppmtopcx "$magick"
W=5000 H=5000
bench_scratch

# The codec's own figure (the first word the program prints), the best of $RUNS runs.
inner() {
  local b="" t
  for _ in $(seq "$RUNS"); do
    t=$(sh -c "$1" | awk '{print $1}')
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
line() { # what, ours, theirs, their name
  printf "   %-40s %7.3f s  vs %7.3f s %-10s ratio %5.2f %s\n" "$1" "$2" "$3" "$4" "$(echo "$3 / $2" | bc -l)" \
    "$( [ "$(echo "$2 < $3" | bc -l)" = 1 ] && echo "(ours faster)" || echo "(ours SLOWER)")"
}

"$lib" make $W $H "$tmp/in.ppm"
pamtogif "$tmp/in.ppm" > "$tmp/in.gif" 2>/dev/null
ppmtopcx -24bit "$tmp/in.ppm" > "$tmp/in.pcx" 2>/dev/null
echo "   picture: ${W} x ${H}, 200 colours in runs; GIF $(stat -c %s "$tmp/in.gif") bytes, 24-bit PCX $(stat -c %s "$tmp/in.pcx") bytes"
echo "   ratio = their time / ours (above 1: ours is faster); best of $RUNS runs, whole processes, output to /dev/null or a file"

for kind in gif pcx; do
  f=$tmp/in.$kind
  ours=$(best "'$lib' decode '$f'")
  echo "decode $kind (ours: codec alone $(inner "'$lib' decode '$f'") s inside the process)"
  if [ $kind = gif ]; then line "libbench decode vs giftopnm" "$ours" "$(best "giftopnm '$f' > /dev/null")" giftopnm
  else line "libbench decode vs pcxtoppm" "$ours" "$(best "pcxtoppm '$f' > /dev/null")" pcxtoppm; fi
  line "libbench decode vs ImageMagick convert" "$ours" "$(best "'$magick' '$f' ppm:- > /dev/null")" convert
done
for kind in gif pcx; do
  ours=$(best "'$lib' encode '$tmp/in.ppm' '$tmp/out.$kind' $kind")
  echo "encode $kind from a PPM (ours: codec alone $(inner "'$lib' encode '$tmp/in.ppm' '$tmp/out.$kind' $kind") s inside the process)"
  if [ $kind = gif ]; then line "libbench encode vs pamtogif" "$ours" "$(best "pamtogif '$tmp/in.ppm' > '$tmp/theirs.gif'")" pamtogif
  else line "libbench encode vs ppmtopcx -24bit" "$ours" "$(best "ppmtopcx -24bit '$tmp/in.ppm' > '$tmp/theirs.pcx'")" ppmtopcx; fi
  line "libbench encode vs ImageMagick convert" "$ours" "$(best "'$magick' '$tmp/in.ppm' '$tmp/theirs_im.$kind'")" convert
done
