#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a few seconds, starting from
# its committed corpus. New inputs go to a scratch folder, never into the tree.
# Usage: fuzz-smoke.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build folder}
seconds=${2:-15}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for fuzzer in "$build"/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  mkdir -p "$scratch/$name"
  seeds=()
  [ -f "$build/fuzz/$name.corpus" ] && seeds=("$(cat "$build/fuzz/$name.corpus")")
  # The picture loads run under tight memory limits: no input may make them
  # take more than their load budget, however large a picture it declares.
  limits=(-rss_limit_mb=2048)
  case $name in
    fuzz_lumora_reduced_load|fuzz_lumora_decode) limits=(-rss_limit_mb=1024 -malloc_limit_mb=512) ;;
  esac
  echo "== $name (${seconds}s)"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=65536 "${limits[@]}" \
        -artifact_prefix="$scratch/" "$scratch/$name" "${seeds[@]}" >"$scratch/$name.log" 2>&1; then
    tail -n 40 "$scratch/$name.log"
    status=1
  else
    tail -n 1 "$scratch/$name.log"
  fi
done
exit $status
