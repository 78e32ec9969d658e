#!/usr/bin/env bash
# The colour effects' peers on a 10000 x 10000 RGB picture, on one thread and
# on every processor the run may use (taskset narrows them), wall time and
# peak memory, after colour.exe's kernels in the same run: a
# look-up table (vips maplut, convert -clut), the HLS pass (-modulate),
# monochrome (vips colourspace b-w) and 8 x 8 pixellate (-scale down and up,
# vips shrink and zoom). Best of $RUNS runs (default 1). maplut is also
# timed without its reading and writing (less a vips copy of the same
# picture), beside colour.exe's tables alone.
#   bench/colour.sh BUILD     (./zadiri bench colour)
set -euo pipefail
B=${1:?usage: colour.sh BUILD}
BENCH=colour RUNS=${RUNS:-1} ROW_WIDTH=40
source "$(dirname "$0")/lib/frame.sh"
bench_tools convert bc /usr/bin/time
bench_install_vips
bench_scratch
W=10000 H=10000
# The processors this run may use: colour.exe's bands take as many.
T=$(nproc)
[ -f "$B/win64/bench/colour.exe" ] && (cd "$B/win64/bench" && wine ./colour.exe | tr -d '\r')
convert -size ${W}x${H} gradient:red-blue -depth 8 "$tmp/in.mpc"
convert -size 256x1 gradient:white-black -depth 8 "$tmp/lut.png"
vips black "$tmp/b.v" $W $H --bands 3
vips linear "$tmp/b.v" "$tmp/l.v" "1 1 1" "224 160 48" --uchar
vips copy "$tmp/l.v" "$tmp/in.v" --interpretation srgb
vips identity "$tmp/id.v"
vips invert "$tmp/id.v" "$tmp/inv.v"
peer() { # name command
  local t m
  read -r t m < <(measure "$2")
  row "$1" "$t" "$m"
}
# Each peer on one thread, then on T.
threads() { # name command(with THREADS)
  local n
  for n in 1 "$T"; do
    [ "$n" = 1 ] || [ "$T" -gt 1 ] || continue
    peer "$1, $n thread$([ "$n" = 1 ] || echo s)" "VIPS_CONCURRENCY=$n; export VIPS_CONCURRENCY; ${2//THREADS/$n}"
  done
}
threads "ImageMagick -clut" "convert -limit thread THREADS $tmp/in.mpc $tmp/lut.png -clut $tmp/o.mpc"
threads "libvips maplut" "vips maplut $tmp/in.v $tmp/o.v $tmp/inv.v"
# maplut's own work: its time less that of the same read and write alone.
export VIPS_CONCURRENCY=1
read -r lut lutmem < <(measure "vips maplut $tmp/in.v $tmp/o.v $tmp/inv.v")
read -r io iomem < <(measure "vips copy $tmp/in.v $tmp/o.v")
row "libvips copy (maplut's reading and writing)" "$io" "$iomem"
alone=$(echo "$lut - $io" | bc -l)
printf "   %-${ROW_WIDTH}s %7.3f s, %.0f Mpixels/s (colour.exe's 'tables alone' line is ours)\n" \
  "libvips maplut alone" "$alone" "$(echo "$W * $H / 1000000 / ($alone + 0.000001)" | bc -l)"
threads "ImageMagick -modulate 100,100,150" "convert -limit thread THREADS $tmp/in.mpc -modulate 100,100,150 $tmp/o.mpc"
threads "libvips colourspace b-w" "vips colourspace $tmp/in.v $tmp/o.v b-w"
threads "ImageMagick -scale 12.5% -scale 800%" "convert -limit thread THREADS $tmp/in.mpc -scale 12.5% -scale 800% $tmp/o.mpc"
threads "libvips shrink 8 + zoom 8" "vips shrink $tmp/in.v $tmp/s.v 8 8 && vips zoom $tmp/s.v $tmp/o.v 8 8"
