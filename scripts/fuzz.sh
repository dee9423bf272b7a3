#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time under
# the address and undefined-behaviour sanitizers, two at a time (one a core).
# Each starts from its corpus kept in the tree (fuzz/corpus/TARGET), where the
# last runs ended, with the update files we have and one recorded visit to the
# simulated controller beside it. A crash fails the run and leaves its input
# in build/fuzz/findings. Prints the executions, their rate and the coverage
# each target reached.
#   FUZZ_SECONDS  time per target (default 60)
# With --update-corpus, merges what the runs found into fuzz/corpus (libFuzzer's
# -merge=1 keeps the inputs that add coverage), to be committed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
targets=(fuzz_update_file fuzz_upload fuzz_controller_replies fuzz_sim_frames fuzz_backup_file)
update_corpus=no
[ "${1:-}" = "--update-corpus" ] && update_corpus=yes

scripts/install-deps.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz

build=build/fuzz
seeds="$build/seeds"
work="$build/corpus"
findings="$build/findings"
mkdir -p "$findings" "$work"
for folder in update_file upload; do
  mkdir -p "$seeds/$folder"
  for hex in ../shared/firmware/*.hex examples/*.hex tests/data/*.hex; do
    [ -f "$hex" ] && cp -f "$hex" "$seeds/$folder/"
  done
done
"$build/fuzz/lumo_fuzz_seeds" "$seeds"

# The longest input of the targets whose every input is a whole update file
# uploaded: a few dozen records reach every path, and whole firmware files
# would cost each input milliseconds (the seeds are cut to it).
max_len() {
  case $1 in
    fuzz_update_file | fuzz_upload) echo "-max_len=2048" ;;
    *) echo "-max_len=4096" ;;
  esac
}

# One target's run: new inputs go to its work folder, the tree's corpus and
# the seeds are read.
fuzz_one() {
  local target=$1 name=${1#fuzz_}
  mkdir -p "$work/$name" "$seeds/$name" "fuzz/corpus/$name"
  "$build/fuzz/$target" "$(max_len "$target")" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" -close_fd_mask=3 \
    "$work/$name" "fuzz/corpus/$name" "$seeds/$name" >"$build/$target.log" 2>&1
}

# What a run's log tells: runs, runs a second, edges and features.
tell() {
  local target=$1 log="$build/$1.log" runs cov features
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo "?")
  features=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo "?")
  echo "$target: $runs runs ($((runs / seconds)) a second), coverage $cov edges, $features features"
}

failed=()
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pair=("${targets[@]:i:2}")
  echo "Fuzzing ${pair[*]} for ${seconds} s"
  pids=()
  for target in "${pair[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
  done
  for j in "${!pids[@]}"; do
    if ! wait "${pids[$j]}"; then
      failed+=("${pair[$j]}")
    fi
  done
done
for target in "${failed[@]}"; do
  tail -n 60 "$build/$target.log"
  echo "Fuzzing: $target found a fault; its input is in $findings"
done
[ ${#failed[@]} -eq 0 ] || exit 1

for target in "${targets[@]}"; do
  tell "$target"
done
if [ "$update_corpus" = yes ]; then
  for target in "${targets[@]}"; do
    name=${target#fuzz_}
    merged="$build/merged/$name"
    rm -rf "$merged" && mkdir -p "$merged"
    "$build/fuzz/$target" "$(max_len "$target")" -merge=1 -close_fd_mask=3 "$merged" \
      "fuzz/corpus/$name" "$work/$name" >"$build/$target.merge.log" 2>&1
    rm -rf "fuzz/corpus/$name" && mv "$merged" "fuzz/corpus/$name"
    echo "$target: $(find "fuzz/corpus/$name" -type f | wc -l) inputs kept in fuzz/corpus/$name"
  done
fi
echo "Fuzzing: ${#targets[@]} targets ran ${seconds} s each, two at a time, no fault found"
