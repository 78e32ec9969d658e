#!/usr/bin/env bash
# Colour apply speed on a 10000 x 10000 picture: a colour laid over it with
# Multiply at 50 % opacity. Ours through the engine's row loop under wine
# (applycolor.exe, one band and bands over every processor), beside
# ImageMagick's -compose Multiply -composite (one thread and all) and
# libvips' composite2 multiply, in the same run. Best of $RUNS runs of the
# other tools (default 3), wall time, with their peak memory.
#   bench/apply.sh BUILD     (./zadiri bench apply)
set -euo pipefail
B=${1:?usage: apply.sh BUILD}
exe=$B/win64/applycolor.exe
[ -f "$exe" ] || { echo "apply: $exe is missing (./zadiri bench builds it)" >&2; exit 1; }
for tool in convert vips /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "apply: $tool is missing" >&2; exit 1; }
done
W=10000 H=10000
RUNS=${RUNS:-3}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zadiri-apply-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cores=$(nproc)
# Debian's ImageMagick policy caps memory and disk far below a 10000 x 10000
# picture: a policy of the bench's own lifts the caps for this run.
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
export MAGICK_CONFIGURE_PATH=$tmp

# Best wall time in seconds of $RUNS runs, and the peak resident memory of the last in MB.
best() {
  local b="" t0 t1 t mem
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$tmp/mem" "$@" >/dev/null 2>&1 || { echo "apply: '$*' failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  mem=$(( $(cat "$tmp/mem") / 1024 ))
  echo "$b $mem"
}

(cd "$B/win64" && wine ./applycolor.exe | tr -d '\r') | tee "$tmp/ours"
ours1=$(sed -n 's/.*: 1 band \([0-9]*\) ms.*/\1/p' "$tmp/ours")
oursN=$(sed -n 's/.* bands \([0-9]*\) ms.*/\1/p' "$tmp/ours")

# The same picture and colour for the other tools, read from their own fast formats.
convert -size ${W}x${H} gradient:red-blue -depth 8 "$tmp/base.mpc"
vips black "$tmp/black.v" $W $H --bands 3
vips linear "$tmp/black.v" "$tmp/lin.v" "1 1 1" "224 160 48" --uchar
vips copy "$tmp/lin.v" "$tmp/base.v" --interpretation srgb
vips bandjoin_const "$tmp/base.v" "$tmp/over.v" 128
read -r im1 im1m < <(best convert -limit thread 1 "$tmp/base.mpc" \( -size ${W}x${H} xc:'rgba(224,160,48,0.5)' \) \
  -compose Multiply -composite "$tmp/out1.mpc")
read -r imN imNm < <(best convert -limit thread "$cores" "$tmp/base.mpc" \( -size ${W}x${H} xc:'rgba(224,160,48,0.5)' \) \
  -compose Multiply -composite "$tmp/outN.mpc")
read -r v1 v1m < <(best env VIPS_CONCURRENCY=1 vips composite2 "$tmp/base.v" "$tmp/over.v" "$tmp/out1.v" multiply)
read -r vN vNm < <(best vips composite2 "$tmp/base.v" "$tmp/over.v" "$tmp/outN.v" multiply)
ms() { printf '%.0f' "$(echo "$1 * 1000" | bc -l)"; }
printf 'ImageMagick -compose Multiply -composite: 1 thread %s ms (%s MB), %s threads %s ms (%s MB)\n' \
  "$(ms "$im1")" "$im1m" "$cores" "$(ms "$imN")" "$imNm"
printf 'libvips composite2 multiply: 1 thread %s ms (%s MB), %s threads %s ms (%s MB)\n' \
  "$(ms "$v1")" "$v1m" "$cores" "$(ms "$vN")" "$vNm"
if [ -n "$ours1" ] && [ -n "$oursN" ]; then
  printf 'ratios (ours / theirs, below 1 is faster): ImageMagick %.2f (1 thread), %.2f (all); libvips %.2f (1 thread), %.2f (all)\n' \
    "$(echo "$ours1 / ($im1 * 1000)" | bc -l)" "$(echo "$oursN / ($imN * 1000)" | bc -l)" \
    "$(echo "$ours1 / ($v1 * 1000)" | bc -l)" "$(echo "$oursN / ($vN * 1000)" | bc -l)"
fi
