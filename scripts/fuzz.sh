#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang with the address and
# undefined-behaviour sanitizers) and runs each in turn, for the given time,
# over a corpus seeded by its seed writer: the codec fuzzer (the binary
# readers, over the encodings of sample trees) and the JSON fuzzer (the JSON
# reader, over full and deeply nested documents).
#   scripts/fuzz.sh [seconds] [jobs]   defaults: 60 seconds per target, 1 job
# The corpora grow in build/fuzz/corpus/<target>; inputs that break a target
# are left in build/fuzz/findings. The first target that finds something
# stops the run with its status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"
scripts/install-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz --target codec_fuzzer codec_fuzzer_seeds json_fuzzer json_fuzzer_seeds
# Run inside the build directory: with -jobs, each job logs to fuzz-<n>.log there.
cd build/fuzz
mkdir -p corpus/codec corpus/json findings
fuzz/codec_fuzzer_seeds corpus/codec
fuzz/codec_fuzzer -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -max_len=4096 -artifact_prefix=findings/codec- corpus/codec
fuzz/json_fuzzer_seeds corpus/json
fuzz/json_fuzzer -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -max_len=8192 -artifact_prefix=findings/json- corpus/json
