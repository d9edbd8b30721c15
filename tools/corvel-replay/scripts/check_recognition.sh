#!/usr/bin/env bash
# Converts the real stroke logs into a scratch folder and checks the figures of
# the tolerant recognition on them. Exits 77 (skipped) when the logs are absent.
# Usage: check_recognition.sh REPLAY_TOOL LOG_FOLDER
set -euo pipefail
tool=${1:?corvel-replay}
logs=${2:?folder of the stroke logs}
[ -d "$logs" ] || { echo "no stroke logs in $logs"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
here=$(dirname "$0")
python3 "$here/convert_unistroke_logs.py" "$logs" "$scratch"
python3 "$here/measure_recognition.py" "$tool" "$scratch"/strokes-x{1,2,3}.txt "$scratch"/segments-x{1,2,3}.txt \
  --flags 0x10100 --check
