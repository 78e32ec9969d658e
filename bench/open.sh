#!/usr/bin/env bash
# Opening a 10000 x 10000 24-bit Targa under a 256 MB image-memory budget:
# the time to the first painted window and to the fully loaded image, with
# fast open and without, and the peak working set (the twin under wine,
# openbench.exe), beside ImageMagick converting the same file to PPM in the
# same run. Goals: first paint within 1 s, fully loaded faster than
# ImageMagick, working set within the budget plus 64 MB.
#   bench/open.sh BUILD     (./zadiri bench open)
set -euo pipefail
B=${1:?usage: open.sh BUILD}
tgabench=$B/native-bench/tgabench
openbench=$B/win64/bench/openbench.exe
magick=/usr/bin/convert
for need in "$tgabench" "$openbench"; do
  [ -x "$need" ] || { echo "open: $need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
for tool in ppmtotga "$magick"; do
  command -v "$tool" >/dev/null || { echo "open: $tool is missing" >&2; exit 1; }
done
W=10000 H=10000 BUDGET=256
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-open-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
"$tgabench" make $W $H "$tmp/in.ppm"
ppmtotga -rgb -norle "$tmp/in.ppm" > "$tmp/big.tga"
rm -f "$tmp/in.ppm"
echo "   picture: ${W} x ${H}, 24 bits, $(stat -c %s "$tmp/big.tga") bytes; image-memory budget ${BUDGET} MB"

run() { # mode -> "mode shown loaded peak"
  (cd "$tmp" && wine "$openbench" "$1" "Z:${tmp//\//\\}\\big.tga" $BUDGET | tr -d '\r')
}
# The file is read once first so every run starts from the page cache.
cat "$tmp/big.tga" > /dev/null
fast=$(run fast)
pre=$(run preload)
t0=$(date +%s.%N)
"$magick" "$tmp/big.tga" "$tmp/out.ppm"
t1=$(date +%s.%N)
im=$(echo "$t1 - $t0" | bc -l)
rm -f "$tmp/out.ppm"

line() { # what, seconds, limit, limit name, goal test
  printf "   %-34s %7.3f s  vs %7.3f s %-22s ratio %5.2f  %s\n" "$1" "$2" "$3" "$4" "$(echo "$3 / $2" | bc -l)" "$5"
}
verdict() { [ "$(echo "$1" | bc -l)" = 1 ] && echo "ok" || echo "MISSED"; }
for row in "$fast" "$pre"; do
  set -- $row
  mode=$1 shown=$2 loaded=$3 peak=$4
  echo "   $mode open:"
  line "first painted window" "$shown" 1 "(goal)" "$(verdict "$shown <= 1")"
  line "fully loaded" "$loaded" "$im" "(ImageMagick to PPM)" "$(verdict "$loaded < $im")"
  printf "   %-34s %7.1f MB vs %7.1f MB %-21s %s\n" "peak working set" "$peak" "$((BUDGET + 64))" "(budget + 64 MB)" \
    "$(verdict "$peak <= $BUDGET + 64")"
done
echo "   ratio = limit / ours (above 1: ours within the limit)"
