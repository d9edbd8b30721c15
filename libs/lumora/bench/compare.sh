#!/usr/bin/env bash
# Times the 3 x 3 median and the 5 x 5 blur (filter kinds 0x001 and 0x041) of
# lumora against libvips and ImageMagick on one 6000 x 4000 24-bit picture,
# every program on one thread and pinned to the same cores, in one run.
#
#   libs/lumora/bench/compare.sh BUILD_DIR [PHOTO] [CORES]
#
# BUILD_DIR is a release build holding bench/lumora_ops_bench. PHOTO (any
# picture libvips reads) is scaled and cropped to 6000 x 4000; without it
# libvips makes a picture of noise. CORES is a taskset list (default 2,3).
#
# The peers run from the command line, so their times include reading an
# uncompressed picture (and libvips' writing one); each is also shown net of
# a plain copy of the picture by the same program, and the ratios use the net
# times. Ours is the benchmark's time for the operation alone.
set -euo pipefail

build=${1:?usage: compare.sh BUILD_DIR [PHOTO] [CORES]}
photo=${2:-}
cores=${3:-2,3}
bench="$build/bench/lumora_ops_bench"
[[ -x "$bench" ]] || { echo "no $bench (build the release preset's lumora_ops_bench)" >&2; exit 1; }
for tool in vips convert taskset; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The picture, as libvips' own format, PPM for ImageMagick and PNG for the
# benchmark (LUMORA_BENCH_PICTURE).
if [[ -n "$photo" ]]; then
    vips thumbnail "$photo" "$work/photo.v" 6000 --height 4000 --size force --crop centre
else
    vips gaussnoise "$work/noise.v" 6000 4000 --mean 128 --sigma 48
    vips cast "$work/noise.v" "$work/grey.v" uchar
    vips bandjoin "$work/grey.v $work/grey.v $work/grey.v" "$work/photo.v"
fi
vips copy "$work/photo.v" "$work/photo.ppm"
vips pngsave "$work/photo.v" "$work/photo.png" --compression 1
vipsheader "$work/photo.v"

# 5 x 5 blur 5c, divisor 30 (symmetric, so the kernel's orientation does not matter).
cat >"$work/blur.mat" <<'EOF'
5 5 30 0
1 1 1 1 1
1 1 2 1 1
1 2 2 2 1
1 1 2 1 1
1 1 1 1 1
EOF
blur_list='1,1,1,1,1,1,1,2,1,1,1,2,2,2,1,1,1,2,1,1,1,1,1,1,1'
blur_rows='5x5: 1,1,1,1,1 1,1,2,1,1 1,2,2,2,1 1,1,2,1,1 1,1,1,1,1'

export VIPS_CONCURRENCY=1 MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1

# Seconds taken by a command, pinned.
seconds() {
    local start=$EPOCHREALTIME
    taskset -c "$cores" "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

echo "ours (lumora_ops_bench, one thread)..."
ours=$(LUMORA_BENCH_PICTURE="$work/photo.png" taskset -c "$cores" "$bench" \
    --benchmark_filter='^(Median3x3|Blur5x5)/6000/4000$' --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"?(Median3x3|Blur5x5)/ { gsub(/"/, "", $1); split($1, n, "/"); print n[1], $3 / 1000 }')
median_ours=$(awk '$1 == "Median3x3" { print $2 }' <<<"$ours")
blur_ours=$(awk '$1 == "Blur5x5" { print $2 }' <<<"$ours")

echo "libvips and ImageMagick..."
vips_copy=$(seconds vips copy "$work/photo.v" "$work/out.v")
vips_rank=$(seconds vips rank "$work/photo.v" "$work/out.v" 3 3 4)
vips_conv=$(seconds vips conv "$work/photo.v" "$work/out.v" "$work/blur.mat" --precision integer)
magick_copy=$(seconds convert -limit thread 1 "$work/photo.ppm" null:)
magick_median=$(seconds convert -limit thread 1 "$work/photo.ppm" -statistic Median 3x3 null:)
magick_convolve=$(seconds convert -limit thread 1 "$work/photo.ppm" -define 'convolve:scale=!' \
    -convolve "$blur_list" null:)
magick_morphology=$(seconds convert -limit thread 1 "$work/photo.ppm" -define 'convolve:scale=!' \
    -morphology Convolve "$blur_rows" null:)

# name, peer seconds, the peer's copy seconds, our seconds
row() {
    awk -v name="$1" -v peer="$2" -v copy="$3" -v ours="$4" 'BEGIN {
        net = peer - copy
        printf "%-44s %9.3f s %9.3f s %9.4f s %8.1f x\n", name, peer, net, ours, net / ours }'
}

echo
printf "%-44s %11s %11s %11s %10s\n" "6000 x 4000, 24 bits, one thread" "peer" "peer net" "lumora" "ratio"
row "3x3 median: vips rank 3 3 4" "$vips_rank" "$vips_copy" "$median_ours"
row "3x3 median: convert -statistic Median 3x3" "$magick_median" "$magick_copy" "$median_ours"
row "5x5 blur: vips conv --precision integer" "$vips_conv" "$vips_copy" "$blur_ours"
row "5x5 blur: convert -convolve" "$magick_convolve" "$magick_copy" "$blur_ours"
row "5x5 blur: convert -morphology Convolve" "$magick_morphology" "$magick_copy" "$blur_ours"
printf "(plain copies: vips copy %s s, convert to null: %s s)\n" "$vips_copy" "$magick_copy"
