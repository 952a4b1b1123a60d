#!/usr/bin/env bash
# Starts games in a window (in Xvfb when there is no display), side by side and interleaved, and
# prints for each: exec to first presented frame, process start to the first frame that takes input
# (for programs that log "first interactive frame N ms after the process started"; n/a for others),
# idle CPU over a still screen, frames presented meanwhile, CPU per presented frame and peak resident
# memory; medians over the rounds.
#
#   bash bench/measure_game.sh [-r rounds] [-s idle_seconds] [-m "gl software"] [-p NAME=PREPARE]...
#     [-f] NAME=DIR:COMMAND...
#
# e.g. bash bench/measure_game.sh ours=.:"build/release/match3 --data-dir \$HOME" \
#        freegemas=/tmp/p/freegemas:./freegemas
# Each run gets a fresh HOME (in COMMAND, $HOME is that fresh folder), dummy audio, and
# bench/present_counter.c preloaded to count SDL_RenderPresent calls. Modes: "gl" is SDL's default
# renderer (Mesa's llvmpipe without a GPU), "software" is SDL's software renderer. -p runs PREPARE
# in DIR with that HOME before each untimed start of NAME, e.g. to play a level into its profile.
# -f adds "floor", bench/sdl_floor.c: the least any SDL program takes (window, renderer, a few sprites).
set -euo pipefail

rounds=3
idle=10
modes="gl software"
declare -A prepare
floor=
while getopts "r:s:m:p:f" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    s) idle=$OPTARG ;;
    m) modes=$OPTARG ;;
    p) prepare["${OPTARG%%=*}"]=${OPTARG#*=} ;;
    f) floor=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n '2,17p' "$0"; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
gcc -shared -fPIC -O2 "$here/present_counter.c" -o "$work/present_counter.so" -ldl
if [ -n "$floor" ]; then
  # shellcheck disable=SC2046 # sdl2-config prints several words on purpose
  gcc -O2 "$here/sdl_floor.c" -o "$work/sdl_floor" $(sdl2-config --cflags --libs)
  set -- "$@" "floor=$work:./sdl_floor"
fi

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "needs a display or Xvfb (apt-get install xvfb)" >&2; exit 1; }
  export DISPLAY=:$((100 + RANDOM % 800))
  # -noreset: otherwise Xvfb resets when its last client leaves and the next game never gets a window.
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One run: prints "first_ms interactive_ms idle_cpu_s_per_s idle_presents_per_s cpu_ms_per_present
# peak_mib"; interactive_ms is n/a when the program does not log it.
run_one() {
  local dir=$1 cmd=$2 mode=$3 setup=$4 out=$work/counter log=$work/log home
  home=$(mktemp -d "$work/home.XXXX")
  rm -f "$out"
  local extra=()
  [ "$mode" = software ] && extra=(SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
  local start pid c0 c1 peak interactive
  cd "$dir"
  [ -z "$setup" ] || env HOME="$home" SDL_AUDIODRIVER=dummy bash -c "$setup" >/dev/null 2>&1 ||
    echo "preparing failed: $setup" >&2
  start=$(date +%s.%N)
  env HOME="$home" SDL_AUDIODRIVER=dummy PRESENT_COUNTER_OUT="$out" LD_PRELOAD="$work/present_counter.so" \
    "${extra[@]}" bash -c "exec $cmd" >"$log" 2>&1 &
  pid=$!
  cd - >/dev/null
  sleep 4  # start-up and the first page's entrance animations
  c0=$(cpu_ticks "$pid")
  kill -USR1 "$pid"
  sleep "$idle"
  c1=$(cpu_ticks "$pid")
  kill -USR1 "$pid"
  sleep 0.2
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  interactive=$(sed -n 's/.*first interactive frame \([0-9]*\) ms after the process started.*/\1/p' "$log" | head -1)
  awk -v s="$start" -v c0="$c0" -v c1="$c1" -v t="$ticks" -v i="$idle" -v k="$peak" -v fi="${interactive:-n/a}" '
    /^mark/ { m[n++] = $2 }
    /^first_present/ { f = $2 }
    END {
      cpu = (c1 - c0) / t
      p = m[1] - m[0]
      printf "%.0f %s %.3f %.1f %.2f %.0f\n", (f - s) * 1000, fi, cpu / i, p / i, (p > 0 ? cpu * 1000 / p : 0), k / 1024
    }' "$out"
  rm -rf "$home"
}

# The median of numbers, one a line; n/a when there are none.
median() {
  { grep -v '^n/a$' || true; } | sort -n |
    awk '{ v[NR] = $1 } END { print NR == 0 ? "n/a" : (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A results
for ((r = 1; r <= rounds; ++r)); do
  for mode in $modes; do
    for spec in "$@"; do
      name=${spec%%=*}
      rest=${spec#*=}
      dir=${rest%%:*}
      cmd=${rest#*:}
      results["$name/$mode"]+="$(run_one "$dir" "$cmd" "$mode" "${prepare[$name]:-}")"$'\n'
    done
  done
done

printf "%-24s %12s %12s %12s %12s %12s %12s\n" "program/mode" "first ms" "interactive" "idle CPU s/s" "idle fps" \
  "CPU ms/frame" "peak MiB"
for mode in $modes; do
  for spec in "$@"; do
    key="${spec%%=*}/$mode"
    rows=${results[$key]}
    printf "%-24s" "$key"
    for col in 1 2 3 4 5 6; do
      printf " %12s" "$(printf "%s" "$rows" | awk -v c="$col" 'NF { print $c }' | median)"
    done
    printf "\n"
  done
done
