#!/usr/bin/env bash
# A long soak on every core: the AddressSanitizer and UndefinedBehaviorSanitizer build plays random
# levels with random input, one process a core, each with its own seed; every failure is saved as a
# replay script in build/soak/failures/.  Usage: bash scripts/soak.sh [MINUTES (30)] [PROCESSES (all cores)]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
processes=${2:-$(nproc)}
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$processes" --target match3
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/soak
pids=()
for i in $(seq 1 "$processes"); do
  build/debug/match3 --soak "$minutes" --seed "$i" --replays build/soak/failures >"build/soak/soak-$i.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
tail -n 1 build/soak/soak-*.txt
if [ "$status" -ne 0 ]; then echo "failures were saved in build/soak/failures/: replay each with build/debug/match3 --script FILE"; fi
exit "$status"
