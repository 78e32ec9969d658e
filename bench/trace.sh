#!/usr/bin/env bash
# Trace to lassos beside potrace on a 4000 x 4000 bitmap of thresholded
# smooth noise (some 10^4 regions): our stages natively, lines and Bezier
# curves, and potrace's default Bezier tracing into SVG, each a whole
# process reading the bitmap (best of $RUNS, default 3) with its peak memory.
# Then the program itself under wine: ZADIRI.EXE playing a queue that opens
# the bitmap as a Targa, traces it (IMAGE:TRACE), saves the lassos and
# exits, beside the same queue without the trace.
#   bench/trace.sh BUILD     (./zadiri bench trace)
set -euo pipefail
B=${1:?usage: trace.sh BUILD}
BENCH=trace RUNS=${RUNS:-3} ROW_WIDTH=36
. "$(dirname "$0")/lib/frame.sh"
ours=$B/native-bench/tracebench
bench_built "$ours" "$B/win64/ZADIRI.EXE" "$B/win64/ZARAZ.DLL"
if ! command -v potrace >/dev/null; then
  echo "$BENCH: installing potrace"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends potrace >/dev/null
fi
bench_tools potrace
bench_scratch

"$ours" make 4000 4000 6 1 "$tmp/noise.pbm"
echo "   noise.pbm, 4000 x 4000: $("$ours" LINE "$tmp/noise.pbm" | head -1)"
read -r tl ml < <(measure "'$ours' LINE '$tmp/noise.pbm'")
read -r tb mb < <(measure "'$ours' BEZIER '$tmp/noise.pbm'")
read -r tp mp < <(measure "potrace -b svg '$tmp/noise.pbm' -o '$tmp/noise.svg'")
row "ours, lines" "$tl" "$ml"
row "ours, Bezier (tolerance 4)" "$tb" "$mb"
row "potrace -b svg" "$tp" "$mp"
printf "   potrace / ours (Bezier) %.2f (above 1: ours faster)\n" "$(echo "$tp / $tb" | bc -l)"

# The program: a folder of its own with the bitmap as an uncompressed Targa.
prog=$tmp/program
mkdir -p "$prog/QUEUES"
cp "$B/win64/ZADIRI.EXE" "$B/win64/ZARAZ.DLL" "$prog/"
ppmtotga -rgb -norle "$tmp/noise.pbm" > "$prog/noise.tga"
# With a log open, a refusal is logged instead of waiting in a message box.
queue() { # name, the lines between opening and closing
  printf '[LOG] FILENAME="%s.log"\r\nFILE:OPEN FILENAME=noise.tga\r\nTOOLS:PICK\r\n%bFILE:CLOSE\r\nFILE:EXIT\r\n' "$1" "$2" \
    > "$prog/QUEUES/$1.QUE"
}
queue open ""
for curve in LINE BEZIER; do
  queue "$curve" "IMAGE:TRACE METHOD=MAX RANGE=0,127 CURVE=$curve TOLERANCE=4 TRACE=YES\r\nLASSO:SAVE FILENAME=noise.zao\r\n"
done
echo "   ZADIRI.EXE under wine, whole processes from start to exit"
read -r to mo < <(measure "cd '$prog' && wine ZADIRI.EXE open.QUE")
row "program, open and close" "$to" "$mo"
for curve in LINE BEZIER; do
  read -r tc mc < <(measure "cd '$prog' && wine ZADIRI.EXE $curve.QUE")
  row "program, traced ($curve)" "$tc" "$mc"
  printf "   the trace alone about %.3f s\n" "$(echo "$tc - $to" | bc -l)"
done
