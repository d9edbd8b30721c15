#!/usr/bin/env bash
# Compares the tessel coders with their peers in one run, pinned to two cores:
# Lempel-Ziv (window code 4) with gzip -6 / gzip -d, CRC-32 with cksum, and the
# Huffman coder with zlib's Huffman-only mode, on 10 MB of English text (the
# system's licence texts and package documentation) and 10 MB of raw photo
# pixels (a camera JPEG decoded with djpeg).
#
#   libs/tessel/bench/compare_codecs.sh [release build folder] [cores]
# defaults: build/release and 4,5. Needs the release build of
# tessel_codec_bench and tessel_crc_bench, gzip, cksum and djpeg.
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/release}
cores=${2:-4,5}
photo=${PELORA_PHOTO:-$root/../shared/data/exif-samples/jpg/hdr/iphone_hdr_NO.jpg}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size=10000000
{
  cat /usr/share/common-licenses/*
  find /usr/share/doc -type f \( -name '*.txt' -o -name 'README*' -o -name 'NEWS*' \
    -o -name 'changelog*' -o -name 'copyright' \) | LC_ALL=C sort | while read -r f; do
    case "$f" in *.gz) zcat -- "$f" ;; *) cat -- "$f" ;; esac
  done
} 2>/dev/null | head -c "$size" > "$work/text" || true
djpeg -ppm "$photo" > "$work/photo.ppm"
tail -c "$size" "$work/photo.ppm" > "$work/pixels"
for f in text pixels; do
  [ "$(stat -c %s "$work/$f")" -eq "$size" ] || { echo "could not make 10 MB of $f" >&2; exit 1; }
done

pinned() { taskset -c "$cores" "$@"; }
# Best of three runs of a pinned command over $size bytes, in MB/s.
rate() {
  local best=0 start end
  for _ in 1 2 3; do
    start=$(date +%s%N)
    pinned "$@" > /dev/null
    end=$(date +%s%N)
    best=$(awk -v b="$best" -v ns="$((end - start))" -v n="$size" 'BEGIN { r = n / ns * 1000; print (r > b ? r : b) }')
  done
  printf '%.1f' "$best"
}

echo "peers (pinned to cores $cores, best of 3):"
for f in text pixels; do
  pinned gzip -6 -c "$work/$f" > "$work/$f.gz"
  ratio=$(awk -v a="$(stat -c %s "$work/$f.gz")" -v n="$size" 'BEGIN { printf "%.3f", a / n }')
  echo "  $f: gzip -6 $(rate gzip -6 -c "$work/$f") MB/s ratio $ratio;" \
    "gzip -d $(rate gzip -dc "$work/$f.gz") MB/s; cksum $(rate cksum "$work/$f") MB/s"
done
head -c 268435456 /dev/urandom > "$work/crc"
size=268435456
echo "  256 MiB: cksum $(rate cksum "$work/crc") MB/s"

echo "tessel (the same files; threads:1 and threads:2 are the search threads):"
TESSEL_BENCH_TEXT="$work/text" TESSEL_BENCH_PIXELS="$work/pixels" pinned "$build/bench/tessel_codec_bench" \
  --benchmark_filter='size:10000000' 2>/dev/null | grep -E '^(lz|huffman|zlib)'
pinned "$build/bench/tessel_crc_bench" --benchmark_filter='crc(32|16)/' 2>/dev/null | grep -E '^crc'
