#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer test build and runs every test,
# then builds the libFuzzer targets and gives each a short run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
bash scripts/fuzz-smoke.sh build/fuzz "${PELORA_FUZZ_SECONDS:-30}"
