#!/usr/bin/env bash
# Image > Resize/Rotate by a queue in ZADIRI.EXE under wine (the paste of the
# whole picture into a new window, scaled or turned): a 10000 x 10000 RGB
# picture reduced to 50 % (linear) and 33 % (cubic), a 2500 x 2500 one
# enlarged 4 times (cubic), the large one turned 90 and 30 degrees. Ours on
# one processor and on all of them, run in turn (medians of $RUNS, default
# 3), the queue's open and exit alone subtracted; beside ImageMagick (its
# threads) and libvips on their own fast formats, best of $RUNS, with peak
# memory. libvips runs on one thread too: how far its threads scale on this
# machine is the measure ours is held to. BIG and SMALL set the pictures'
# sides (10000 and 2500).
#   bench/pastescale.sh BUILD     (./zadiri bench pastescale)
set -euo pipefail
B=${1:?usage: pastescale.sh BUILD}
BENCH=pastescale RUNS=${RUNS:-3} ROW_WIDTH=34
. "$(dirname "$0")/lib/frame.sh"
win=$B/win64
for need in ZADIRI.EXE ZARAZ.DLL; do
  [ -f "$win/$need" ] || { echo "$BENCH: $win/$need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
bench_install_vips
bench_tools convert vips winepath wine bc python3
bench_scratch
mkdir -p "$tmp/one" "$tmp/all"
for d in one all; do cp "$win/ZADIRI.EXE" "$win/ZARAZ.DLL" "$tmp/$d/"; done
printf 'ProcessorsInSystem, 1\n' >"$tmp/one/ZADIRI.INI"

# Pictures whose rows and columns all differ.
for p in "big ${BIG:-10000}" "small ${SMALL:-2500}"; do
  set -- $p
  vips xyz "$tmp/xy.v" "$2" "$2"
  vips remainder_const "$tmp/xy.v" "$tmp/xyr.v" 251
  vips bandjoin "$tmp/xyr.v $tmp/xyr.v" "$tmp/xyxy.v"
  vips extract_band "$tmp/xyxy.v" "$tmp/xyz.v" 1 --n 3
  vips cast "$tmp/xyz.v" "$tmp/$1.v" uchar
  vips copy "$tmp/$1.v" "$tmp/$1.ppm"
  convert "$tmp/$1.ppm" "$tmp/$1.tga"
  convert "$tmp/$1.ppm" "$tmp/$1.mpc"
  rm -f "$tmp/$1.ppm"
done
rm -f "$tmp"/xy*.v
wpath() { winepath -w "$1" 2>/dev/null; }
queue() { # FOLDER NAME PICTURE LINE
  printf 'FILE:OPEN FILENAME="%s"\r\n%sFILE:EXIT\r\n' "$(wpath "$tmp/$3.tga")" "$4" >"$tmp/$1/$2.QUE"
}
ms() { printf '%.0f' "$(echo "$1 * 1000" | bc -l)"; }

echo "   ours: the queue's resize less its open and exit, medians of $RUNS runs in turn; peers: best of $RUNS"
for job in "big half 50% 0.5 linear Triangle SCALE=50,50_QUAL=2,2" \
  "big third 33% 0.33 cubic Catrom SCALE=33,33_QUAL=3,3" \
  "small four 400% 4 cubic Catrom SCALE=400,400_QUAL=3,3" \
  "big rot90 90 - - - ANGLE=900" \
  "big rot30 30 - - - ANGLE=300_QUAL=2,2"; do
  set -- $job
  pic=$1 name=$2 what=$3 factor=$4 kernel=$5 filter=$6 line="IMAGE:RESIZE/ROTATE SOURCE=FULL ${7//_/ }"$'\r\n'
  for d in one all; do
    queue "$d" "$name" "$pic" "$line"
    queue "$d" "open$pic" "$pic" ""
  done
  read -r o1 oa _ < <(paired "cd '$tmp/one' && wine ./ZADIRI.EXE open$pic.QUE" \
    "cd '$tmp/all' && wine ./ZADIRI.EXE open$pic.QUE")
  read -r t1 ta _ < <(paired "cd '$tmp/one' && wine ./ZADIRI.EXE $name.QUE" \
    "cd '$tmp/all' && wine ./ZADIRI.EXE $name.QUE")
  w1=$(echo "$t1 - $o1" | bc -l) wa=$(echo "$ta - $oa" | bc -l)
  if [ "$factor" != - ]; then
    read -r tm mm < <(measure "convert '$tmp/$pic.mpc' -filter $filter -resize $what '$tmp/m.mpc'")
    vips1="vips resize '$tmp/$pic.v' '$tmp/o.v' $factor --kernel $kernel"
    im="ImageMagick -filter $filter -resize" vi="vips resize --kernel $kernel"
  elif [ "$what" = 90 ]; then
    read -r tm mm < <(measure "convert '$tmp/$pic.mpc' -rotate 90 '$tmp/m.mpc'")
    vips1="vips rot '$tmp/$pic.v' '$tmp/o.v' d90"
    im="ImageMagick -rotate 90" vi="vips rot d90"
  else
    read -r tm mm < <(measure "convert '$tmp/$pic.mpc' -interpolate bilinear -rotate 30 '$tmp/m.mpc'")
    vips1="vips rotate '$tmp/$pic.v' '$tmp/o.v' 30"
    im="ImageMagick -rotate 30" vi="vips rotate 30"
  fi
  read -r tv mv < <(measure "$vips1")
  read -r tv1 _ < <(measure "VIPS_CONCURRENCY=1 $vips1")
  echo "$pic.tga, ${7//_/ }:"
  printf '   %-34s %7s ms\n' "ours, one processor" "$(ms "$w1")" "ours, $(nproc) processors" "$(ms "$wa")"
  row "$im" "$tm" "$mm"
  row "$vi" "$tv" "$mv"
  printf '   bands: %.2fx on %d processors (libvips %.2fx); ours / ImageMagick %.2f, ours / libvips %.2f\n' \
    "$(echo "$w1 / $wa" | bc -l)" "$(nproc)" "$(echo "$tv1 / $tv" | bc -l)" "$(echo "$wa / $tm" | bc -l)" \
    "$(echo "$wa / $tv" | bc -l)"
done
