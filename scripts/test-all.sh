#!/usr/bin/env bash
# Installs what is missing, builds the whole project and runs every test.
#   scripts/test-all.sh [preset]     preset: default (the default), asan or tsan
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
