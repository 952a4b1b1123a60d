#!/usr/bin/env bash
# Long soak: random input on every level, headless under AddressSanitizer and UndefinedBehaviorSanitizer,
# on every core, for MINUTES minutes. Each run that crashes, trips a sanitizer or freezes leaves its
# script in soak-failures/ to be replayed with `build/debug/match3 --script FILE`.
#
#   bash scripts/soak.sh 30            # SOAK_JOBS=4 to use fewer cores, SOAK_SEED=N to vary the runs
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:?usage: scripts/soak.sh MINUTES}
jobs=${SOAK_JOBS:-$(nproc)}
base_seed=${SOAK_SEED:-$RANDOM}
out=soak-failures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" >/dev/null
# A copy, so that rebuilding while the soak runs cannot pull the program from under it.
game=$work/match3
cp build/debug/match3 "$game"
levels=$(find assets/levels -name '[0-9][0-9][0-9].json' | wc -l)
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1

# One script of random input: swaps on the field, taps anywhere on the screen (pause, restart, quit,
# popups), touches and pauses in between; every so often it waits for the field to calm down, which a
# level in play must do within a minute of game time.
make_script() {
  python3 - "$1" "$2" <<'PY'
import json, random, sys
level, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
steps = [{"until": "calm", "max": 3600}, {"state": True}]
for _ in range(rng.randint(20, 80)):
    kind = rng.random()
    if kind < 0.55:
        steps.append({"swap": [rng.randint(0, 11), rng.randint(0, 11), rng.choice(["Top", "Bottom", "Left", "Right"])]})
    elif kind < 0.75:
        at = [rng.randint(0, 539), rng.randint(0, 959)]
        steps += [{"press": at}, {"release": at}]
    elif kind < 0.85:
        at = [rng.randint(0, 539), rng.randint(0, 959)]
        finger = rng.randint(0, 2)
        steps += [{"touch": {"phase": "down", "finger": finger, "at": at}},
                  {"touch": {"phase": "up", "finger": finger, "at": at}}]
    else:
        steps.append({"frames": rng.randint(1, 240)})
    if rng.random() < 0.15:
        steps += [{"until": "calm", "max": 3600}, {"state": True}]
steps.append({"until": "end", "max": 20000})
print(json.dumps({"level": level, "seed": seed, "steps": steps}, indent=1))
PY
}

# A freeze: the field stayed busy for a minute while its level was still on the board.
froze() {
  python3 - "$1" <<'PY'
import json, sys
try:
    state = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
steps = state.get("steps", [])
for i, s in enumerate(steps):
    if s.get("timedOut") == "calm":
        after = steps[i + 1].get("state", {}) if i + 1 < len(steps) else state
        if after.get("page") == "Field":
            sys.exit(0)
sys.exit(1)
PY
}

worker() {
  local id=$1 deadline=$2 n=0
  while (($(date +%s) < deadline)); do
    n=$((n + 1))
    local seed=$((base_seed * 100000 + id * 10000 + n))
    local level=$(((seed % levels) + 1))
    local script="$work/$id-$n.json" state="$work/$id-$n.state" log="$work/$id-$n.log"
    make_script "$level" "$seed" >"$script"
    local status=0
    "$game" --script "$script" --state "$state" --data-dir "$work/data-$id" >"$log" 2>&1 || status=$?
    local kind=""
    if grep -q "runtime error\|AddressSanitizer\|LeakSanitizer" "$log"; then
      kind=sanitizer
    elif ((status != 0)); then
      kind=crash
    elif froze "$state"; then
      kind=freeze
    fi
    if [[ -n $kind ]]; then
      cp "$script" "$out/$kind-level$level-seed$seed.json"
      cp "$log" "$out/$kind-level$level-seed$seed.log"
      echo "$kind: level $level, seed $seed -> $out/$kind-level$level-seed$seed.json"
    fi
    rm -f "$script" "$state" "$log"
    echo "$n" >"$work/runs-$id"
  done
}

deadline=$(($(date +%s) + minutes * 60))
echo "soak: $jobs workers for $minutes minutes on $levels levels (seed $base_seed)"
for ((id = 0; id < jobs; ++id)); do worker "$id" "$deadline" & done
wait
runs=0
for f in "$work"/runs-*; do [[ -f $f ]] && runs=$((runs + $(<"$f"))); done
found=$(find "$out" -name '*.json' | wc -l)
echo "soak: $runs runs, $found saved in $out/"
((found == 0))
