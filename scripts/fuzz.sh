#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang with the address and
# undefined-behaviour sanitizers) and runs the codec fuzzer over a corpus
# seeded with the encodings of sample trees.
#   scripts/fuzz.sh [seconds] [jobs]   defaults: 60 seconds, 1 job
# The corpus grows in build/fuzz/corpus/codec; inputs that break the fuzzer
# are left in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"
scripts/install-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz --target codec_fuzzer codec_fuzzer_seeds
# Run inside the build directory: with -jobs, each job logs to fuzz-<n>.log there.
cd build/fuzz
mkdir -p corpus/codec findings
fuzz/codec_fuzzer_seeds corpus/codec
fuzz/codec_fuzzer -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -max_len=4096 -artifact_prefix=findings/ corpus/codec
