#!/usr/bin/env bash
# Where a queued picture's time goes: a sampling profile (perf at 999 samples
# a second of each thread's CPU, with 16 KiB of each sample's stack) of the
# real ZADIRI.EXE playing the batch benchmark's queue (open, Unsharp, the
# colour in Multiply, JPEG q85, close) on a few of its pictures, matched to
# the program's functions by bench/lib/stackprofile.py, as CPU milliseconds a
# picture by stage. CPU, not wall time: on a shared machine it holds far
# better. With BEFORE set to another build's win64 folder, that program runs
# too, the runs interleaved in pairs, the tables side by side.
#   bench/batchprofile.sh BUILD     (./zadiri bench batchprofile)
# PICTURES (default 4) of the batch's 3000 x 2000 pictures; RUNS (default 2).
set -euo pipefail
B=${1:?usage: batchprofile.sh BUILD}
BENCH=batchprofile
RUNS=${RUNS:-2}
N=${PICTURES:-4}
RATE=999
. "$(dirname "$0")/lib/frame.sh"
. "$(dirname "$0")/lib/batchwork.sh"
if ! command -v perf >/dev/null; then
  echo "$BENCH: installing linux-perf"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends linux-perf >/dev/null
fi
bench_tools perf python3 x86_64-w64-mingw32-nm wine winepath convert pnmtotiff cjpeg
batch_pictures "$B" "$N" 3000 2000
bench_scratch
programs=(after "$B/win64")
[ -n "${BEFORE:-}" ] && programs=(before "$BEFORE" "${programs[@]}")
for ((i = 0; i < ${#programs[@]}; i += 2)); do
  label=${programs[i]} win=${programs[i + 1]}
  bench_built "$win/ZADIRI.EXE"
  mkdir -p "$tmp/$label/out"
  cp "$win/ZADIRI.EXE" "$win/ZARAZ.DLL" "$win/accuimr5.dll" "$win/PCDLIB32.DLL" "$tmp/$label/"
  write_queue "$cache" "${work_lines}FILE:SAVE-AS FILENAME=\"$(wpath "$tmp/$label/out")\\B###.JPG\" QUALITY=85$nl" \
    "$tmp/$label/batch.QUE"
done
echo "   $N pictures 3000 x 2000, $RUNS run(s) of each program, interleaved"
args=()
for run in $(seq "$RUNS"); do
  for ((i = 0; i < ${#programs[@]}; i += 2)); do
    label=${programs[i]}
    rm -f "$tmp/$label/out/"*
    (cd "$tmp/$label" && perf record -q -F "$RATE" --call-graph dwarf,16384 -o "$tmp/$label-$run.data" -- \
      timeout 900 wine ./ZADIRI.EXE batch.QUE >/dev/null 2>&1)
    n=$(ls "$tmp/$label/out" | wc -l)
    [ "$n" = "$N" ] || { echo "$BENCH: $label's queue wrote $n of $N pictures" >&2; exit 1; }
    args+=("$label" "$tmp/$label/ZADIRI.EXE" "$tmp/$label-$run.data")
  done
done
if [ -n "${BEFORE:-}" ]; then
  for f in "$tmp/after/out/"*; do
    cmp -s "$f" "$tmp/before/out/$(basename "$f")" || echo "   $(basename "$f"): before and after differ"
  done
fi
python3 "$(dirname "$0")/lib/stackprofile.py" "$N" "$RATE" "${args[@]}"
