#!/usr/bin/env bash
# Installs what is needed, builds the sanitizer test build and runs every test,
# then builds the libFuzzer targets and gives each a short run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake --preset test
cmake --build --preset test -j "$jobs"
# A test that fails runs once more: LeakSanitizer's exit-time tracer has been
# seen to crash (signal 11, no leak reported) on a loaded machine. A real
# fault fails both runs.
ctest --preset test -j "$jobs" --repeat until-pass:2

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
bash scripts/fuzz-smoke.sh build/fuzz "${PELORA_FUZZ_SECONDS:-30}"
