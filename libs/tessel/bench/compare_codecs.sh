#!/usr/bin/env bash
# Compares the tessel coders with their peers in one run, pinned to two cores:
# Lempel-Ziv (window code 4) with gzip -6 / gzip -d, CRC-32 with cksum, and the
# Huffman coder with zlib's Huffman-only mode, on 10 MB of English text (the
# system's licence texts and package documentation) and 10 MB of raw photo
# pixels (a camera JPEG decoded with djpeg).
#
#   libs/tessel/bench/compare_codecs.sh [release build folder] [cores]
# defaults: build/release and 4,5. Needs the release build of
# tessel_codec_bench and tessel_crc_bench, gzip, cksum, djpeg and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/release}
cores=${2:-4,5}
# The real pictures are wherever the build was told they are.
shared=$(sed -n 's/^PELORA_SHARED_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
photo=${PELORA_PHOTO:-${shared:-$root/../shared}/data/exif-samples/jpg/hdr/iphone_hdr_NO.jpg}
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

{
  for f in text pixels; do
    pinned gzip -6 -c "$work/$f" > "$work/$f.gz"
    echo "$f gzip6 $(rate gzip -6 -c "$work/$f") $(stat -c %s "$work/$f.gz")"
    echo "$f gunzip $(rate gzip -dc "$work/$f.gz") 0"
  done
  head -c 268435456 /dev/urandom > "$work/crc"
  size=268435456
  echo "crc cksum $(rate cksum "$work/crc") 0"
} > "$work/peers"

TESSEL_BENCH_TEXT="$work/text" TESSEL_BENCH_PIXELS="$work/pixels" pinned "$build/bench/tessel_codec_bench" \
  --benchmark_filter='size:10000000' --benchmark_format=json > "$work/codec.json" 2>/dev/null
pinned "$build/bench/tessel_crc_bench" --benchmark_filter='crc(32|16)/' --benchmark_format=json \
  > "$work/crc.json" 2>/dev/null

python3 - "$work" "$cores" <<'PY'
import json, sys
work, cores = sys.argv[1], sys.argv[2]
peers = {}
for line in open(f"{work}/peers"):
    kind, tool, rate, size = line.split()
    peers[(kind, tool)] = (float(rate), int(size))
runs = {b["name"]: b for f in ("codec", "crc") for b in json.load(open(f"{work}/{f}.json"))["benchmarks"]}
def mbs(name):
    return runs[name]["bytes_per_second"] / 1e6
print(f"10 MB inputs, MB/s = 10^6 bytes/s, pinned to cores {cores}; peers best of 3 runs")
for index, kind in enumerate(("text", "pixels")):
    gzip6, packed = peers[(kind, "gzip6")]
    gunzip = peers[(kind, "gunzip")][0]
    lz = f"lzCompressBench/pixels:{index}/size:10000000/mode:4"
    one, two = mbs(lz + "/threads:1"), mbs(lz + "/threads:2")
    expand = mbs(f"lzExpandBench/pixels:{index}/size:10000000/mode:4")
    huffman = runs[f"huffmanEncodeBench/pixels:{index}/size:10000000"]
    zlib = runs[f"zlibHuffmanOnlyBench/pixels:{index}/size:10000000"]
    print(f"{kind}:")
    print(f"  LZ compress   1 thread {one:7.1f}  2 threads {two:7.1f}  gzip -6 {gzip6:7.1f}"
          f"  -> {one / gzip6:.2f}x / {two / gzip6:.2f}x")
    print(f"  LZ size ratio {runs[lz + '/threads:1']['ratio']:.3f}  gzip -6 {packed / 1e7:.3f}")
    print(f"  LZ expand     {expand:7.1f}  gzip -d {gunzip:7.1f}  -> {expand / gunzip:.2f}x")
    print(f"  Huffman       {huffman['bytes_per_second'] / 1e6:7.1f}  zlib Huffman-only"
          f" {zlib['bytes_per_second'] / 1e6:7.1f}  -> {huffman['bytes_per_second'] / zlib['bytes_per_second']:.2f}x;"
          f" size ratio {huffman['ratio']:.3f} vs {zlib['ratio']:.3f}")
cksum = peers[("crc", "cksum")][0]
crc32 = mbs("crc32/256")
print(f"CRC-32 over 256 MiB: {crc32:.0f}  cksum {cksum:.0f}  -> {crc32 / cksum:.2f}x;"
      f" CRC-16 over 16 MiB: {mbs('crc16/16'):.0f}")
PY
