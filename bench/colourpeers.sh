#!/usr/bin/env bash
# The colour effects' peers on a 10000 x 10000 RGB picture, one thread each,
# wall time and peak memory, beside colour.exe's kernels in the same run: a
# look-up table (vips maplut, convert -clut), the HLS pass (-modulate),
# monochrome (vips colourspace b-w) and 8 x 8 pixellate (-scale down and up,
# vips shrink and zoom). Best of $RUNS runs (default 1).
#   bench/colourpeers.sh BUILD     (./zadiri bench colourpeers)
set -euo pipefail
B=${1:?usage: colourpeers.sh BUILD}
for tool in convert vips /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "colourpeers: $tool is missing" >&2; exit 1; }
done
W=10000 H=10000
RUNS=${RUNS:-1}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-colour-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH=$tmp VIPS_CONCURRENCY=1

# Best wall time in milliseconds of $RUNS runs, and the peak resident memory of the last in MB.
best() {
  local b="" t0 t1 t
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$tmp/mem" "$@" >/dev/null 2>&1 || { echo "colourpeers: '$*' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "($t1 - $t0) * 1000" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  printf '%.0f ms (%d MB)' "$b" $(( $(cat "$tmp/mem") / 1024 ))
}

if [ -f "$B/win64/bench/colour.exe" ]; then
  (cd "$B/win64/bench" && wine ./colour.exe | tr -d '\r')
fi
convert -size ${W}x${H} gradient:red-blue -depth 8 "$tmp/in.mpc"
convert -size 256x1 gradient:white-black -depth 8 "$tmp/lut.png"
vips black "$tmp/b.v" $W $H --bands 3
vips linear "$tmp/b.v" "$tmp/l.v" "1 1 1" "224 160 48" --uchar
vips copy "$tmp/l.v" "$tmp/in.v" --interpretation srgb
vips identity "$tmp/id.v"
vips invert "$tmp/id.v" "$tmp/inv.v"
echo "ImageMagick -clut: $(best convert -limit thread 1 "$tmp/in.mpc" "$tmp/lut.png" -clut "$tmp/o.mpc")"
echo "libvips maplut: $(best vips maplut "$tmp/in.v" "$tmp/o.v" "$tmp/inv.v")"
echo "ImageMagick -modulate 100,100,150: $(best convert -limit thread 1 "$tmp/in.mpc" -modulate 100,100,150 "$tmp/o.mpc")"
echo "libvips colourspace b-w: $(best vips colourspace "$tmp/in.v" "$tmp/o.v" b-w)"
echo "ImageMagick -scale 12.5% -scale 800%: $(best convert -limit thread 1 "$tmp/in.mpc" -scale 12.5% -scale 800% "$tmp/o.mpc")"
echo "libvips shrink 8 + zoom 8: $(best sh -c "vips shrink '$tmp/in.v' '$tmp/s.v' 8 8 && vips zoom '$tmp/s.v' '$tmp/o.v' 8 8")"
