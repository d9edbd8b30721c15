#!/usr/bin/env bash
# Writes sample report pages from both text libraries' templates and renders
# each with headless Chromium to a PNG (screen) and a PDF (print), to look at.
# Usage: render.sh [BUILD_DIR [OUT_DIR [PICTURE WIDTH HEIGHT]]]
# BUILD_DIR defaults to build/release, OUT_DIR to BUILD_DIR/kes3-samples; the
# picture defaults to a camera JPEG of the shared test data when it is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
out=${2:-$build/kes3-samples}
mkdir -p "$out"
out=$(cd "$out" && pwd)

picture=()
if [ $# -ge 5 ]; then
  picture=("$3" "$4" "$5")
elif [ -f "$root/../shared/data/exif-samples/jpg/Canon_40D.jpg" ]; then
  picture=("$root/../shared/data/exif-samples/jpg/Canon_40D.jpg" 294 200)
fi

browser=$(command -v chromium-headless-shell || command -v chromium || true)
# A looking aid for people, not part of the build or the tests, so the browser
# is not among the project's dependencies.
[ -n "$browser" ] || { echo "render.sh: needs a headless browser: apt-get install chromium-headless-shell fonts-ipafont-gothic" >&2; exit 1; }
# The browser's sandbox cannot start as root; ordinary users keep it.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)

for language in Enu Jpn; do
  for form in 64000 64001; do
    page="$out/$language-$form"
    "$build/resources/kes3/kes3_report_sample" "$build/bin/libkes3$language.so" "$form" "$page.html" "${picture[@]}"
    "$browser" "${sandbox[@]}" --disable-gpu --hide-scrollbars --window-size=1100,1400 \
      --screenshot="$page.png" "file://$page.html" 2>/dev/null
    "$browser" "${sandbox[@]}" --disable-gpu --no-pdf-header-footer \
      --print-to-pdf="$page.pdf" "file://$page.html" 2>/dev/null
    echo "$page.html $page.png $page.pdf"
  done
done
