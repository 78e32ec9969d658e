#!/usr/bin/env bash
# The program as a batch tool: a folder of 40 photo-like 3000 x 2000 pictures
# (odd ones TIFF LZW, even ones JPEG quality 90), each opened, sharpened by
# Unsharp radius 2 at 50 %, multiplied by a colour (the colour applied in the
# Multiply calculate mode), saved as JPEG quality 85 under a numbered name and
# closed. Ours: ZADIRI.EXE batch.QUE under wine, a wildcard loop that ends
# with FILE:EXIT, as a user runs it. Beside it the same work by a shell loop
# of ImageMagick convert (with its threads), of GraphicsMagick gm convert and
# of vips commands. Wall time and peak memory of each, ratios, the outputs
# compared picture by picture (PSNR and mean difference by ImageMagick's
# compare, and before JPEG on two pictures), then a profile of our run:
# wine's start-up, the TIFF reads alone (zconv), open and save alone, the
# filter and the apply each.
#   bench/batch.sh BUILD     (./zadiri bench batch)
# RUNS (default 1) rounds, each tool once a round, the medians kept; PICTURES
# (default 40).
# The queue runs once more with ProcessorsInSystem 1 (one band an apply), so
# that the engine's own gain is told apart from the threads'; with perf at
# hand bench/batchprofile.sh's profile by stage follows on a few pictures.
set -euo pipefail
B=${1:?usage: batch.sh BUILD}
win=$B/win64
magick=/usr/bin/convert
for need in ZADIRI.EXE ZARAZ.DLL accuimr5.dll PCDLIB32.DLL; do
  [ -f "$win/$need" ] || { echo "batch: $win/$need is missing (./zadiri bench builds it)" >&2; exit 1; }
done
need_pkgs=()
command -v gm >/dev/null || need_pkgs+=(graphicsmagick)
[ -x /usr/bin/time ] || need_pkgs+=(time)
command -v vips >/dev/null || need_pkgs+=(libvips-tools)
command -v bc >/dev/null || need_pkgs+=(bc)
if [ ${#need_pkgs[@]} -gt 0 ]; then
  echo "batch: installing ${need_pkgs[*]}"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need_pkgs[@]}" >/dev/null
fi
for tool in "$magick" compare gm vips cjpeg pnmtotiff ppmtotga winepath wine bc; do
  command -v "$tool" >/dev/null || { echo "batch: $tool is missing" >&2; exit 1; }
done
RUNS=${RUNS:-1}
N=${PICTURES:-40}
W=3000 H=2000
cores=$(nproc)

. "$(dirname "$0")/lib/batchwork.sh"
batch_pictures "$B" "$N" "$W" "$H"
inputs=()
for f in "$cache"/p*.*; do inputs+=("$f"); done
[ ${#inputs[@]} = "$N" ] || { echo "batch: $cache holds ${#inputs[@]} pictures, not $N" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-batch-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/prog" "$tmp/ours" "$tmp/im" "$tmp/gm" "$tmp/vips"
cp "$win/ZADIRI.EXE" "$win/ZARAZ.DLL" "$win/accuimr5.dll" "$win/PCDLIB32.DLL" "$tmp/prog/"

# Our Unsharp of radius r at amount a: c + a/100 * ((2r+1)^2 / 9) * (c - box
# mean), nearest edge pixel outside. At r 2, a 50: c + 25/18 (c - mean), the
# 5 x 5 kernel 42/18 at the centre and -1/18 elsewhere (sum 1).
kernel_row() { local row=$1 out="" j; for j in 0 1 2 3 4; do
    if [ "$row$j" = 22 ]; then out+="42 "; else out+="-1 "; fi; done; echo "${out% }"; }
{ echo "5 5 18 0"; for r in 0 1 2 3 4; do kernel_row $r; done; } > "$tmp/unsharp.mat"
floats=$(for r in 0 1 2 3 4; do kernel_row $r; done | tr ' ' '\n' | awk '{printf "%s%.9f", (NR>1?",":""), $1/18}')
scale() { echo "scale=9; $1 / 255" | bc -l; }
cr=$(scale "${colour[0]}") cg=$(scale "${colour[1]}") cb=$(scale "${colour[2]}")

save_line="FILE:SAVE-AS FILENAME=\"$(wpath "$tmp/ours")\\B###.JPG\" QUALITY=85$nl"
write_queue "$cache" "$work_lines$save_line" "$tmp/prog/batch.QUE"

# "seconds peak-KiB" of a shell command: the median time of $RUNS runs, and
# the median peak memory (a shared machine's load weighs on single runs).
measure() {
  local t0 t1 times="" mems=""
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    /usr/bin/time -f %M -o "$tmp/mem" sh -c "$1" >"$tmp/out.log" 2>&1 || {
      echo "batch: '$1' failed:" >&2; tail -5 "$tmp/out.log" >&2; exit 1; }
    t1=$(date +%s.%N)
    times+="$(echo "$t1 - $t0" | bc -l) "; mems+="$(cat "$tmp/mem") "
  done
  echo "$(median $times) $(median $mems)"
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Our program on a queue: the wall time of the whole process, and its peak memory.
# A run that hangs (a message box, a stuck load) ends the bench after 15 minutes.
ours() { # queue file
  measure "cd '$tmp/prog' && timeout 900 wine ./ZADIRI.EXE '$(wpath "$1")'"
}

# The peers' loops: the same pictures in the same order, the same numbered names.
cat > "$tmp/im.sh" <<EOF
i=0; for f in ${inputs[*]}; do i=\$((i+1))
  $magick "\$f" -morphology Convolve '5x5: $floats' \\
    -channel R -evaluate multiply $cr -channel G -evaluate multiply $cg -channel B -evaluate multiply $cb +channel \\
    -quality 85 -sampling-factor 2x2 "$tmp/im/\$(printf B%03d \$i).JPG"
done
EOF
cat > "$tmp/gm.sh" <<EOF
i=0; for f in ${inputs[*]}; do i=\$((i+1))
  gm convert "\$f" -convolve '$floats' \\
    -operator Red Multiply $cr -operator Green Multiply $cg -operator Blue Multiply $cb \\
    -quality 85 -sampling-factor 2x2 "$tmp/gm/\$(printf B%03d \$i).JPG"
done
EOF
cat > "$tmp/vips.sh" <<EOF
i=0; for f in ${inputs[*]}; do i=\$((i+1))
  vips conv "\$f" "$tmp/vips/s.v" "$tmp/unsharp.mat" --precision integer
  vips linear "$tmp/vips/s.v" "$tmp/vips/m.v" "$cr $cg $cb" "0 0 0" --uchar
  vips jpegsave "$tmp/vips/m.v" "$tmp/vips/\$(printf B%03d \$i).JPG" --Q 85 --subsample-mode on
done
rm -f "$tmp/vips/s.v" "$tmp/vips/m.v"
EOF

# The same queue with one band an apply: a settings file the program wrote
# itself (a queue that only exits), its ProcessorsInSystem set to 1, and
# its pictures written to a folder of their own.
mkdir -p "$tmp/prog1" "$tmp/one"
cp "$tmp/prog/ZADIRI.EXE" "$tmp/prog/ZARAZ.DLL" "$tmp/prog/accuimr5.dll" "$tmp/prog/PCDLIB32.DLL" "$tmp/prog1/"
printf 'FILE:EXIT\r\n' > "$tmp/prog1/exit.QUE"
(cd "$tmp/prog1" && timeout 300 wine ./ZADIRI.EXE "$(wpath "$tmp/prog1/exit.QUE")" >/dev/null 2>&1) || true
# The program writes each setting as "Key,  value  ;comment".
if [ -f "$tmp/prog1/ZADIRI.INI" ] && grep -qi '^ProcessorsInSystem[ ,]' "$tmp/prog1/ZADIRI.INI"; then
  sed -i 's/^ProcessorsInSystem[ ,][^;]*/ProcessorsInSystem,             1               /I' "$tmp/prog1/ZADIRI.INI"
else
  printf 'ProcessorsInSystem,             1\r\n' >> "$tmp/prog1/ZADIRI.INI"
fi
grep -qi '^ProcessorsInSystem, *1 ' "$tmp/prog1/ZADIRI.INI" ||
  { echo "batch: ProcessorsInSystem could not be set to 1 in the one-band run's settings" >&2; exit 1; }
write_queue "$cache" "${work_lines}FILE:SAVE-AS FILENAME=\"$(wpath "$tmp/one")\\B###.JPG\" QUALITY=85$nl" \
  "$tmp/prog1/batch.QUE"

echo "   $N pictures ${W} x ${H} ($(ls "$cache"/*.tif | wc -l) TIFF LZW, $(ls "$cache"/*.jpg | wc -l) JPEG q90)," \
  "each: open, Unsharp radius 2 at 50 %, colour ${colour[*]} in Multiply, JPEG q85 under a numbered name"
echo "   median of $RUNS round(s) on $cores processors, each round every tool in turn (a shared machine's load"
echo "   then weighs on all alike); whole runs, wall time and peak resident memory"
tools=(ours one im gm vips)
declare -A command times mems
command[ours]="cd '$tmp/prog' && timeout 900 wine ./ZADIRI.EXE '$(wpath "$tmp/prog/batch.QUE")'"
command[one]="cd '$tmp/prog1' && timeout 900 wine ./ZADIRI.EXE '$(wpath "$tmp/prog1/batch.QUE")'"
command[im]="sh '$tmp/im.sh'" command[gm]="sh '$tmp/gm.sh'" command[vips]="sh '$tmp/vips.sh'"
for _ in $(seq "$RUNS"); do
  for tool in "${tools[@]}"; do
    read -r t m < <(RUNS=1 measure "${command[$tool]}")
    times[$tool]+="$t " mems[$tool]+="$m "
  done
done
for tool in "${tools[@]}"; do
  # shellcheck disable=SC2086
  read -r "t_$tool" <<<"$(median ${times[$tool]})"
  # shellcheck disable=SC2086
  read -r "m_$tool" <<<"$(median ${mems[$tool]})"
done
for out in ours one; do
  n=$(ls "$tmp/$out" | wc -l)
  [ "$n" = "$N" ] || { echo "batch: the queue ($out) wrote $n of $N pictures" >&2; exit 1; }
done
same=0
for f in "$tmp/ours/"*; do cmp -s "$f" "$tmp/one/$(basename "$f")" && same=$((same + 1)); done

row() { # name seconds KiB
  printf "   %-40s %8.2f s %7d MiB   ours / this %5.2f\n" "$1" "$2" "$(( $3 / 1024 ))" "$(echo "$t_ours / $2" | bc -l)"
}
row "ours: ZADIRI.EXE batch.QUE under wine" "$t_ours" "$m_ours"
row "ours with ProcessorsInSystem 1 (one band)" "$t_one" "$m_one"
row "ImageMagick convert loop ($cores threads)" "$t_im" "$m_im"
row "GraphicsMagick gm convert loop" "$t_gm" "$m_gm"
row "vips loop (conv, linear, jpegsave)" "$t_vips" "$m_vips"
verdict() { [ "$(echo "$1" | bc -l)" = 1 ] && echo met || echo MISSED; }
echo "   goals: faster than ImageMagick $(verdict "$t_ours < $t_im"), faster than GraphicsMagick" \
  "$(verdict "$t_ours < $t_gm"), faster than libvips $(verdict "$t_ours < $t_vips"), peak memory at most" \
  "GraphicsMagick's $(verdict "$m_ours <= $m_gm")"
echo "   one band's outputs equal the banded ones byte for byte: $same of $N"

# The outputs, picture by picture: ours beside each peer's (both JPEG q85,
# so the codecs' own errors are in the figure), and the peers among themselves.
agree=1
for peer in im gm vips; do
  worst=999 worstmae=0
  for i in $(seq "$N"); do
    name=$(printf B%03d "$i").JPG
    p=$(compare -metric PSNR "$tmp/ours/$name" "$tmp/$peer/$name" null: 2>&1 | awk '{print $1}') || true
    m=$(compare -metric MAE "$tmp/ours/$name" "$tmp/$peer/$name" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/') || true
    [ "$p" = inf ] && p=99
    if [ "$(echo "$p < $worst" | bc -l)" = 1 ]; then worst=$p; fi
    if [ "$(echo "$m > $worstmae" | bc -l)" = 1 ]; then worstmae=$m; fi
  done
  ok=$([ "$(echo "$worst >= 35" | bc -l)" = 1 ] && echo agree || { agree=0; echo DIFFER; })
  printf "   ours vs %-5s worst PSNR %6.2f dB, worst mean difference %.4f of full scale: %s\n" "$peer" "$worst" "$worstmae" "$ok"
done
p=$(compare -metric PSNR "$tmp/im/B001.JPG" "$tmp/vips/B001.JPG" null: 2>&1 | awk '{print $1}') || true
echo "   (for scale: ImageMagick vs vips on the first picture $p dB)"
# Without JPEG's loss: the first two pictures written as BMP by the same
# lines, beside ImageMagick's PPM; pixels further apart than one level counted.
mkdir -p "$tmp/exact"
{ echo "[LOOP] START=1 TIMES=2"
  echo "FILE:OPEN FILENAME=\"$(wpath "$cache")\\*.*\""
  printf '%s' "$work_lines"
  echo "FILE:SAVE-AS FILENAME=\"$(wpath "$tmp/exact")\\B#.BMP\""
  echo "FILE:CLOSE"
  echo "[LOOPEND]"
  echo "FILE:EXIT"; } | sed 's/$/\r/' > "$tmp/prog/exact.QUE"
ours "$tmp/prog/exact.QUE" >/dev/null
for i in 1 2; do
  $magick "${inputs[$((i - 1))]}" -morphology Convolve "5x5: $floats" -channel R -evaluate multiply "$cr" \
    -channel G -evaluate multiply "$cg" -channel B -evaluate multiply "$cb" +channel -depth 8 "$tmp/exact/im$i.ppm"
  n=$(compare -metric AE -fuzz 0.5% "$tmp/exact/B$i.BMP" "$tmp/exact/im$i.ppm" null: 2>&1) || true
  echo "   before JPEG, picture $i: ours (BMP) vs ImageMagick (PPM): $n of $((W * H)) pixels more than one level apart"
  [ "$n" = 0 ] || agree=0
done

# Where our time goes: wine's start-up (a queue that only exits), the
# TIFF pictures read alone through the driver table (zconv IN -, one process
# each, less a start-up each; zconv does not read through the image-format
# library, so not the JPEG ones), then the queue with open and save, with the filter
# added, and the whole work. (A queue of open and close alone is left out: its
# close, given while the load still runs, can leave the queue waiting.)
echo "profile of our run (whole processes under wine, median of $RUNS):"
printf 'FILE:EXIT\r\n' > "$tmp/prog/exit.QUE"
read -r t_start _ < <(ours "$tmp/prog/exit.QUE")
printf 'P6\n1 1\n255\n\0\0\0' | ppmtotga -rgb -norle > "$tmp/tiny.tga"
read -r t_zstart _ < <(measure "wine '$win/zconv.exe' '$(wpath "$tmp/tiny.tga")' - > /dev/null")
zlist="" ntif=0
for f in "$cache"/*.tif; do zlist+="wine '$win/zconv.exe' '$(wpath "$f")' - > /dev/null; "; ntif=$((ntif + 1)); done
read -r t_zconv _ < <(measure "$zlist")
t_decode=$(echo "($t_zconv - $ntif * $t_zstart) / $ntif" | bc -l)
write_queue "$cache" "$save_line" "$tmp/prog/opensave.QUE"
read -r t_save _ < <(ours "$tmp/prog/opensave.QUE")
write_queue "$cache" "$filter_lines$save_line" "$tmp/prog/filter.QUE"
read -r t_filter _ < <(ours "$tmp/prog/filter.QUE")
step() { printf "   %-52s %7.2f s %s\n" "$1" "$2" "$3"; }
step "wine start-up and exit (a queue of FILE:EXIT)" "$t_start" ""
step "zconv reading each TIFF ($ntif processes)" "$t_zconv" \
  "($(printf %.0f "$(echo "$t_decode * 1000" | bc -l)") ms a picture to decode, $(printf %.0f "$(echo "$t_zstart * 1000" | bc -l)") ms a start-up)"
step "queue: open and save each as JPEG q85" "$t_save" "($(echo "($t_save - $t_start) * 1000 / $N" | bc) ms a picture)"
step "+ Unsharp before the save" "$t_filter" "($(echo "($t_filter - $t_save) * 1000 / $N" | bc) ms a picture)"
step "+ the colour in Multiply (the whole work)" "$t_ours" "($(echo "($t_ours - $t_filter) * 1000 / $N" | bc) ms a picture)"
if command -v perf >/dev/null; then
  echo "profile by stage (bench/batchprofile.sh, CPU and the queue's wall time):"
  RUNS=1 PICTURES=4 bash "$(dirname "$0")/batchprofile.sh" "$B" | sed -n '2,/^   where/p' | sed '$d'
fi
[ $agree = 1 ] && [ "$same" = "$N" ]
