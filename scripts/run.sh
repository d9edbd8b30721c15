#!/usr/bin/env bash
# Installs what is needed, builds the release build and opens the viewer on the
# bundled sample pictures. Without a display it renders the window offscreen,
# saves a screenshot and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

bin=build/release/bin
# The large sample is made on the first run rather than kept in the repository.
/usr/bin/python3 samples/make-samples.py --large-only

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/pelora" "$PWD/samples/pictures"
fi
# No display: render the main window offscreen; pelora prints the path.
shot=${PELORA_SCREENSHOT:-$PWD/build/pelora-screenshot.png}
QT_QPA_PLATFORM=offscreen "$bin/pelora" --screenshot "$shot" "$PWD/samples/pictures"
