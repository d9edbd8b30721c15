#!/usr/bin/env bash
# Side-by-side "key pressed -> picture painted" of pelora, feh and qimgv, as a
# user sees it: each viewer runs under one Xvfb screen of 900 x 600 whose
# framebuffer paint-latency watches. Measured, interleaved per round:
#   first  launch -> first picture painted (24 JPEGs of 4000 x 3000 in the folder)
#   next   Right key -> the next picture painted (after a pause, so a
#          viewer's own decode-ahead has had its chance)
#   rss    peak resident memory 3 s after launch (VmHWM)
# Prints the medians and the ratios of pelora against the others.
#
# usage: tools/paint-latency/compare.sh [BUILD_DIR (default build/release)] [ROUNDS (default 5)] [STEPS (default 6)]
# For the figures of a two-core machine on a larger one, pin the whole run,
# the X server included: taskset -c 8,9 tools/paint-latency/compare.sh ...
# The comparison viewers and tools are installed here if missing (apt-get);
# the pictures are made in a temporary folder and removed afterwards.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
rounds=${2:-5}
steps=${3:-6}
bin=$(cd "$build/bin" && pwd)
for exe in pelora paint-latency; do
  [ -x "$bin/$exe" ] || { echo "compare.sh: $bin/$exe missing; build the pelora and paint-latency targets" >&2; exit 1; }
done

need=()
for package in xvfb xdotool feh qimgv imagemagick; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || need+=("$package")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
cleanup() {
  if [ -n "$viewer_pid" ]; then kill "$viewer_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

pictures=$work/pictures
mkdir -p "$pictures" "$work/fb" "$work/home"
echo "making 24 pictures of 4000 x 3000 in $pictures ..." >&2
for i in $(seq -w 1 24); do
  convert -size 4000x3000 -seed "$((10#$i))" plasma:fractal -attenuate 0.5 +noise Gaussian \
          -quality 90 "$pictures/p$i.jpg" &
  if (( 10#$i % 2 == 0 )); then wait; fi
done
wait

# A clean home for every viewer's settings, so no earlier run's window size
# or state takes part.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 900x600x24 -fbdir "$work/fb" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
fb=$work/fb/Xvfb_screen0
for _ in $(seq 100); do [ -s "$fb" ] && xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
[ -s "$fb" ] || { echo "compare.sh: Xvfb did not start" >&2; exit 1; }

cat "$pictures"/*.jpg >/dev/null # warm cache

first_picture=$pictures/p01.jpg
viewer_command() {
  case $1 in
    pelora) echo "$bin/pelora $first_picture" ;;
    feh) echo "feh --geometry 900x600+0+0 --scale-down $pictures" ;;
    qimgv) echo "qimgv $first_picture" ;;
  esac
}

declare -A firsts nexts rsss
viewers=(pelora feh qimgv)

# One launch of viewer: the first picture, the memory at 3 s, then steps.
# With record 0 it only settles the viewer's first-run state (pelora
# remembers its first run, and the picture window's size for the next start
# picture, when it is closed by its own Quit command).
run_viewer() {
  local viewer=$1 record=$2 launched ms rss window elapsed
  launched=$(date +%s%N)
  # shellcheck disable=SC2046
  read -r ms viewer_pid < <("$bin/paint-latency" launch --fb "$fb" -- $(viewer_command "$viewer") || echo "timeout ")
  if [ "$ms" = timeout ]; then
    echo "$viewer: no picture" >&2
  else
    elapsed=$(( ($(date +%s%N) - launched) / 1000000 ))
    if (( elapsed < 3000 )); then sleep "$(awk -v m=$(( 3000 - elapsed )) 'BEGIN {printf "%.3f", m / 1000}')"; fi
    rss=$(awk '/VmHWM/ {print $2}' "/proc/$viewer_pid/status")
    window=$(xdotool search --pid "$viewer_pid" --onlyvisible 2>/dev/null | tail -1 || true)
    xdotool mousemove 450 300
    if [ -n "$window" ]; then xdotool windowfocus "$window" 2>/dev/null || true; fi
    if (( record )); then
      firsts[$viewer]+="$ms "
      rsss[$viewer]+="$rss "
      for _ in $(seq "$steps"); do
        sleep 0.8
        if ms=$("$bin/paint-latency" trigger --fb "$fb" --timeout-ms 5000 -- xdotool key Right); then
          nexts[$viewer]+="$ms "
        fi
      done
      echo "$viewer: first $(echo "${firsts[$viewer]}" | awk '{print $NF}') ms, next $(echo "${nexts[$viewer]:-}" | awk '{$1=$1; print}') ms, rss $rss kB" >&2
    elif [ "$viewer" = pelora ]; then
      xdotool key ctrl+q
      sleep 1
    fi
  fi
  kill "$viewer_pid" 2>/dev/null || true
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""
}

for viewer in "${viewers[@]}"; do run_viewer "$viewer" 0; done
for round in $(seq "$rounds"); do
  echo "round $round" >&2
  # Interleaved, and the order turns every round.
  shift_by=$(( (round - 1) % ${#viewers[@]} ))
  order=("${viewers[@]:shift_by}" "${viewers[@]:0:shift_by}")
  for viewer in "${order[@]}"; do run_viewer "$viewer" 1; done
done

median() { tr ' ' '\n' | { grep -v '^$' || true; } | sort -g | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
printf '%-8s %12s %12s %14s %s\n' viewer "first (ms)" "next (ms)" "peak rss (MB)" "samples first/next"
declare -A mf mn mr
for viewer in "${viewers[@]}"; do
  mf[$viewer]=$(echo "${firsts[$viewer]:-}" | median)
  mn[$viewer]=$(echo "${nexts[$viewer]:-}" | median)
  mr[$viewer]=$(echo "${rsss[$viewer]:-}" | median)
  printf '%-8s %12s %12s %14s %s/%s\n' "$viewer" "${mf[$viewer]}" "${mn[$viewer]}" \
    "$(awk -v k="${mr[$viewer]}" 'BEGIN {printf "%.1f", k / 1024}')" \
    "$(echo "${firsts[$viewer]:-}" | wc -w)" "$(echo "${nexts[$viewer]:-}" | wc -w)"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "nan"}'; }
echo "next pelora/qimgv $(ratio "${mn[pelora]}" "${mn[qimgv]}")  first pelora/feh $(ratio "${mf[pelora]}" "${mf[feh]}")  rss pelora/qimgv $(ratio "${mr[pelora]}" "${mr[qimgv]}")"
