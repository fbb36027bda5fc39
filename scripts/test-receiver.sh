#!/usr/bin/env bash
# Installs what is missing, builds the PostgreSQL receiver's test executable and
# runs it. Its exit status is the executable's: 0 when all eight tests pass.
#   scripts/test-receiver.sh [preset]   preset: default (the default) or asan
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
if ! grep -q '^build postgresqlreceiver_test:' "build/$preset/build.ninja" 2>/dev/null; then
  echo "test-receiver: the build of preset $preset has no receiver test executable (are tests switched off?)" >&2
  exit 1
fi
cmake --build --preset "$preset" --target postgresqlreceiver_test
cd receiver/postgresqlreceiver
exec "../../build/$preset/receiver/postgresqlreceiver/postgresqlreceiver_test" "${@:2}"
