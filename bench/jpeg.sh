#!/usr/bin/env bash
# JPEG speed on a 6000 x 4000 photo-like picture at quality 75 and 4:2:0: our
# codec (native release build, jpegbench) beside libjpeg-turbo's djpeg and
# cjpeg (with their SIMD) and ImageMagick on the same files in the same run.
# Decodes go from the JPEG to a PPM file, encodes from a PPM to a JPEG file;
# every program is timed as a whole process, ours and theirs in turn $RUNS
# times (default 9): the medians, and the median of the pairs' ratios (the
# figure that holds on a shared machine); ours also with its kernels limited
# (JPEG_PLAIN: plain, JPEG_SSE2: SSE2 only).
#   bench/jpeg.sh BUILD     (./zadiri bench jpeg)
set -euo pipefail
B=${1:?usage: jpeg.sh BUILD}
BENCH=jpeg RUNS=${RUNS:-9}
. "$(dirname "$0")/lib/frame.sh"
jpegbench=$B/native-bench/jpegbench
magick=/usr/bin/convert
bench_built "$jpegbench"
bench_tools cjpeg djpeg "$magick"
W=6000 H=4000
bench_scratch

line() { # what, their name, "ours theirs ratio" of paired
  local ours theirs ratio
  read -r ours theirs ratio <<<"$3"
  printf "   %-40s %7.3f s  vs %7.3f s %-12s ratio %5.2f %s\n" "$1" "$ours" "$theirs" "$2" "$ratio" \
    "$( [ "$(echo "$ratio > 1" | bc -l)" = 1 ] && echo "(ours faster)" || echo "(ours SLOWER)")"
}

"$jpegbench" make $W $H "$tmp/in.ppm"
cjpeg -quality 75 -sample 2x2 "$tmp/in.ppm" > "$tmp/in.jpg"
echo "   picture: ${W} x ${H}, q75 4:2:0 by cjpeg: $(stat -c %s "$tmp/in.jpg") bytes"
echo "   ratio = their time / ours (above 1: ours is faster), the median of $RUNS pairs"

dec=$(best "'$jpegbench' decode '$tmp/in.jpg' '$tmp/ours.ppm'")
decPlain=$(best "JPEG_PLAIN=1 '$jpegbench' decode '$tmp/in.jpg' '$tmp/ours.ppm'")
echo "decode to PPM (ours best of $RUNS: $dec s; plain kernels $decPlain s)"
line "jpegbench decode vs djpeg" djpeg "$(paired "'$jpegbench' decode '$tmp/in.jpg' '$tmp/ours.ppm'" \
  "djpeg -dct int '$tmp/in.jpg' > '$tmp/djpeg.ppm'")"
line "jpegbench decode vs ImageMagick" convert "$(paired "'$jpegbench' decode '$tmp/in.jpg' '$tmp/ours.ppm'" \
  "'$magick' '$tmp/in.jpg' '$tmp/im.ppm'")"
cmp -s "$tmp/ours.ppm" "$tmp/djpeg.ppm" && echo "   our picture is djpeg -dct int's, byte for byte" || echo "   our picture DIFFERS from djpeg's"
echo "   goal: decode ratio to djpeg at least 1.00"

enc=$(best "'$jpegbench' encode '$tmp/in.ppm' '$tmp/ours.jpg' 75")
encSse2=$(best "JPEG_SSE2=1 '$jpegbench' encode '$tmp/in.ppm' '$tmp/sse2.jpg' 75")
encPlain=$(best "JPEG_PLAIN=1 '$jpegbench' encode '$tmp/in.ppm' '$tmp/plain.jpg' 75")
echo "encode from PPM (ours best of $RUNS: $enc s, $(stat -c %s "$tmp/ours.jpg") bytes; SSE2 only $encSse2 s;" \
  "plain kernels $encPlain s)"
cmp -s "$tmp/ours.jpg" "$tmp/plain.jpg" && cmp -s "$tmp/ours.jpg" "$tmp/sse2.jpg" &&
  echo "   every kernel set writes the same bytes" || echo "   the kernel sets' files DIFFER"
line "jpegbench encode vs cjpeg" cjpeg "$(paired "'$jpegbench' encode '$tmp/in.ppm' '$tmp/ours.jpg' 75" \
  "cjpeg -quality 75 -sample 2x2 '$tmp/in.ppm' > '$tmp/cjpeg.jpg'")"
line "jpegbench encode vs ImageMagick" convert "$(paired "'$jpegbench' encode '$tmp/in.ppm' '$tmp/ours.jpg' 75" \
  "'$magick' '$tmp/in.ppm' -quality 75 -sampling-factor 2x2 '$tmp/im.jpg'")"
echo "   goal: encode ratio to cjpeg at least 0.83 (within 1.2x of its time)"
