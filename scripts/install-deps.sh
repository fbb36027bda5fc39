#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
# Packages already present are skipped; the package index is refreshed at most
# once, and only when something is missing.
set -euo pipefail

packages=(
  # build tools, and the formatter whose output CI checks
  g++ cmake ninja-build make pkg-config git clang-format
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # product libraries
  libpq-dev zlib1g-dev libssl-dev
  # test-only: descriptor oracle, PostgreSQL server for the SQL tests, the openssl
  # command for its TLS certificates, sanitizer runtimes
  libprotobuf-dev postgresql-15 openssl clang-14 libclang-rt-14-dev
  # benchmark-only: generated code of the same schemas, the codec benchmark's reference;
  # instruction counts beside the wall times (bench/run.sh); python3 for its tables
  protobuf-compiler valgrind python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
