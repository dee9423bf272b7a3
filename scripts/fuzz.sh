#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time under
# the address and undefined-behaviour sanitizers, starting from the update
# files we have and one recorded visit to the simulated controller. A crash
# fails the run and leaves its input in build/fuzz/findings. Prints the
# executions and coverage each target reached.
#   FUZZ_SECONDS  time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
targets=(fuzz_update_file fuzz_upload fuzz_controller_replies fuzz_sim_frames fuzz_backup_file)

scripts/install-deps.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz

build=build/fuzz
corpus="$build/corpus"
findings="$build/findings"
mkdir -p "$findings"
for folder in update_file upload; do
  mkdir -p "$corpus/$folder"
  for hex in ../shared/firmware/*.hex examples/*.hex tests/data/*.hex; do
    [ -f "$hex" ] && cp -f "$hex" "$corpus/$folder/"
  done
done
"$build/fuzz/lumo_fuzz_seeds" "$corpus"

summary=()
for target in "${targets[@]}"; do
  folder="$corpus/${target#fuzz_}"
  mkdir -p "$folder"
  log="$build/$target.log"
  echo "Fuzzing $target for ${seconds} s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" -close_fd_mask=3 "$folder" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "Fuzzing: $target found a fault; its input is in $findings"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo "?")
  features=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo "?")
  summary+=("$target: $runs runs, coverage $cov edges, $features features")
done
printf '%s\n' "${summary[@]}"
echo "Fuzzing: ${#targets[@]} targets ran ${seconds} s each, no fault found"
