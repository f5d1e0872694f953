#!/usr/bin/env bash
# Soak: plays scripted rounds in the headless game for SECONDS, sampling its resident memory every 10 s.
# Fails on memory growth of more than 10 % past the settling time (runs of 6 minutes or more), or on
# any sanitizer report.
# usage: soak.sh SECONDS GAME_BINARY [WORK_DIR]
set -euo pipefail

seconds=${1:?seconds}
game=${2:?game binary}
work=${3:-$(mktemp -d)}
mkdir -p "$work"
# Memory settles once every map, effect and pool has been used: five minutes. A shorter run (the test
# suite's smoke run) reports its figures from half-way but judges only crashes and sanitizer reports:
# its memory is still growing into the pools.
settle=$((seconds >= 360 ? 300 : seconds / 2))

map='0/0/0/5/0/0/0/0/100|0/0/10/5/0/0/0/0/100|1/0/0/15/0/0/0/0/100|1/0/10/15/0/0/0/0/100|'

# One round is a second of the game's clock with a shot in it, at full speed; a map change each
# minute, the editor's build and play and a workshop request every five. A round is sent once the
# game has answered the one before it, so the run ends on time instead of with a backlog.
rounds() {
  local end=$(($(date +%s) + seconds)) round=0
  echo "realwait 2"
  echo "call scenesettings.SetSpeed 1"
  while [ "$(date +%s)" -lt "$end" ]; do
    round=$((round + 1))
    until [ "$round" -eq 1 ] || tail -n 40 "$work/out.jsonl" | grep -q "\"tick $((round - 1))\""; do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 0.1
    done
    echo "key space"
    echo "frames 50"
    if [ $((round % 60)) -eq 0 ]; then
      echo "call Mapper.MapSwitch true"
      echo "call Mapper.Play"
      echo "frames 50"
    fi
    if [ $((round % 300)) -eq 150 ]; then
      echo "call Mapper.BuildMod"
      echo "frames 10"
      echo "call Builder.LoadFromString \"$map\""
      echo "frames 10"
      echo "call Builder.Play"
      echo "frames 50"
      echo "call DatabaseManager.GetMapsAvailable"
      echo "realwait 1"
    fi
    echo "echo tick $round"
  done
  echo "stat"
}

rm -f "$work/in"
mkfifo "$work/in"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
"$game" --headless --scene game --frame-dt 0.02 --data-dir "$work/data" --exec - \
  <"$work/in" >"$work/out.jsonl" 2>"$work/stderr.txt" &
pid=$!
rounds >"$work/in" &
feeder=$!

: >"$work/rss.txt"
start=$(date +%s)
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss" >>"$work/rss.txt"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
done
status=0
wait "$pid" || status=$?
wait "$feeder" 2>/dev/null || true

echo "soak: ${seconds}s, samples (seconds, resident kB) in $work/rss.txt"
cat "$work/rss.txt"
failed=0
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/stderr.txt"; then
  echo "soak: sanitizer report:"
  grep -m 20 -E -A10 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/stderr.txt"
  failed=1
fi
# The script's console errors are counted, not fatal: a command the scene refuses is not a leak.
echo "soak: game exit status $status, $(grep -c '"error"' "$work/out.jsonl" || true) console errors"
base=$(awk -v s="$settle" '$1 >= s {print $2; exit}' "$work/rss.txt")
peak=$(awk -v s="$settle" '$1 >= s && $2 > m {m = $2} END {print m + 0}' "$work/rss.txt")
if [ -n "$base" ]; then
  echo "soak: resident memory ${base} kB at ${settle}s, at most ${peak} kB after"
  if [ "$seconds" -ge 360 ] && [ "$peak" -gt $((base + base / 10)) ]; then
    echo "soak: memory grew more than 10 % after settling"
    failed=1
  fi
fi
if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
  echo "soak: the game ended with status $status"
  failed=1
fi
exit "$failed"
