#!/usr/bin/env bash
# The viewer end to end as a user drives it: Xvfb with openbox, pelora on the
# sample pictures, keys and one stroke of each shape from xdotool, the
# window's state checked from the screen. Run by ctest (viewer_xvfb_smoke).
#
# usage: scripts/xvfb-smoke.sh [BIN_DIR (default build/test/bin)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/test/bin}
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "xvfb-smoke: $tool missing; run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$bin/pelora" ] || { echo "xvfb-smoke: $bin/pelora missing; build the pelora target" >&2; exit 1; }
# Debian's python3 with Pillow (python3-pil), whatever python3 is first on PATH.
exec /usr/bin/python3 "$root/scripts/xvfb_smoke.py" "$bin" "$root"
