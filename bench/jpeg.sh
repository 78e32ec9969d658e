#!/usr/bin/env bash
# JPEG speed on a 6000 x 4000 photo-like picture at quality 75 and 4:2:0: our
# codec (native release build, jpegbench) beside libjpeg-turbo's djpeg and
# cjpeg (with their SIMD) and ImageMagick on the same files in the same run.
# Decodes go from the JPEG to a PPM file, encodes from a PPM to a JPEG file;
# every program is timed as a whole process, best of $RUNS runs (default 5),
# and ours also with the plain kernels forced (JPEG_PLAIN).
#   bench/jpeg.sh BUILD     (./zadiri bench jpeg)
set -euo pipefail
B=${1:?usage: jpeg.sh BUILD}
BENCH=jpeg RUNS=${RUNS:-5}
. "$(dirname "$0")/lib/frame.sh"
jpegbench=$B/native-bench/jpegbench
magick=/usr/bin/convert
bench_built "$jpegbench"
bench_tools cjpeg djpeg "$magick"
W=6000 H=4000
bench_scratch

line() { # what, ours, theirs, their name
  printf "   %-40s %7.3f s  vs %7.3f s %-12s ratio %5.2f %s\n" "$1" "$2" "$3" "$4" "$(echo "$3 / $2" | bc -l)" \
    "$( [ "$(echo "$2 < $3" | bc -l)" = 1 ] && echo "(ours faster)" || echo "(ours SLOWER)")"
}

"$jpegbench" make $W $H "$tmp/in.ppm"
cjpeg -quality 75 -sample 2x2 "$tmp/in.ppm" > "$tmp/in.jpg"
echo "   picture: ${W} x ${H}, q75 4:2:0 by cjpeg: $(stat -c %s "$tmp/in.jpg") bytes"
echo "   ratio = their time / ours (above 1: ours is faster); goals: faster than ImageMagick, within 1.5x of djpeg/cjpeg"

dec=$(best "'$jpegbench' decode '$tmp/in.jpg' '$tmp/ours.ppm'")
decPlain=$(best "JPEG_PLAIN=1 '$jpegbench' decode '$tmp/in.jpg' '$tmp/ours.ppm'")
echo "decode to PPM (ours: $dec s; plain kernels $decPlain s)"
line "jpegbench decode vs djpeg" "$dec" "$(best "djpeg -dct int '$tmp/in.jpg' > '$tmp/djpeg.ppm'")" "djpeg"
line "jpegbench decode vs ImageMagick" "$dec" "$(best "'$magick' '$tmp/in.jpg' '$tmp/im.ppm'")" "convert"
cmp -s "$tmp/ours.ppm" "$tmp/djpeg.ppm" && echo "   our picture is djpeg -dct int's, byte for byte" || echo "   our picture DIFFERS from djpeg's"

enc=$(best "'$jpegbench' encode '$tmp/in.ppm' '$tmp/ours.jpg' 75")
encPlain=$(best "JPEG_PLAIN=1 '$jpegbench' encode '$tmp/in.ppm' '$tmp/ours.jpg' 75")
echo "encode from PPM (ours: $enc s, $(stat -c %s "$tmp/ours.jpg") bytes; plain kernels $encPlain s)"
line "jpegbench encode vs cjpeg" "$enc" "$(best "cjpeg -quality 75 -sample 2x2 '$tmp/in.ppm' > '$tmp/cjpeg.jpg'")" "cjpeg"
line "jpegbench encode vs ImageMagick" "$enc" \
  "$(best "'$magick' '$tmp/in.ppm' -quality 75 -sampling-factor 2x2 '$tmp/im.jpg'")" "convert"
