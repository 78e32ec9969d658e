# The batch benchmark's work, sourced by batch.sh and batchprofile.sh (not a
# benchmark of its own): the photo-like pictures, made once and kept in the
# build folder, and the queue lines of the work done on each picture.

# batch_pictures BUILD N W H: makes N pictures of W x H (odd ones TIFF LZW,
# even ones JPEG quality 90; a plasma field with grain, each from its own
# seed) once, and sets $cache to their folder.
batch_pictures() {
  local b=$1 n=$2 w=$3 h=$4
  cache=$b/bench-batch/in-${n}x${w}x${h}
  [ -f "$cache.done" ] && return 0
  echo "   making $n pictures of ${w} x ${h} in $cache (once)"
  rm -rf "$cache"; mkdir -p "$cache"
  make_one() { # index folder W H
    local i=$1 d=$2 name ppm
    name=$(printf 'p%02d' "$i")
    ppm=$d/$name.ppm
    /usr/bin/convert -seed "$i" -size "$(($3 / 2))x$(($4 / 2))" plasma:fractal -resize "$3x$4!" -blur 0x1.2 \
      -attenuate 0.6 +noise Gaussian -depth 8 "ppm:$ppm"
    if [ $((i % 2)) = 1 ]; then pnmtotiff -lzw "$ppm" > "$d/$name.tif" 2>/dev/null
    else cjpeg -quality 90 "$ppm" > "$d/$name.jpg"; fi
    rm -f "$ppm"
  }
  export -f make_one
  seq "$n" | xargs -P "$(nproc)" -I{} bash -c "make_one {} '$cache' $w $h"
  touch "$cache.done"
}

# The work's parameters and queue lines, one place for every tool: Unsharp
# radius 2 at 50 %, then the colour multiplied in (each channel times
# colour / 255). Sets colour, filter_lines and work_lines.
colour=(240 220 190)
nl=$'\n'
filter_lines="CALCULATE:NORMAL${nl}FILTER:UNSHARP RADIUS=2,2 AMT=50${nl}EDIT:APPLY-FULL$nl"
work_lines="${filter_lines}COLOR:PRIMARY RGB=${colour[0]},${colour[1]},${colour[2]}${nl}APPLY:COLOR$nl"
work_lines+="CALCULATE:MULTIPLY${nl}EDIT:APPLY-FULL${nl}APPLY:EFX$nl"

wpath() { winepath -w "$1" 2>/dev/null; }
# write_queue FOLDER LINES FILE: a queue over every picture of FOLDER, in name
# order, the lines between the open and the close (with the save).
write_queue() {
  { echo "[REM] every picture of the folder, the outputs numbered from 1"
    echo "[LOOP] START=1"
    echo "FILE:OPEN FILENAME=\"$(wpath "$1")\\*.*\""
    printf '%s' "$2"
    echo "FILE:CLOSE"
    echo "[LOOPEND]"
    echo "FILE:EXIT"; } | sed 's/$/\r/' > "$3"
}
