#!/usr/bin/env bash
# Checks that every C++ source of the project is as clang-format, with the
# project's .clang-format, would write it. Prints each file it would change and
# exits 1 when there is one; exits 2 when it cannot list the project's files.
# `clang-format -i FILE...` formats files in place.
#
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if ! files=$(git ls-files -- '*.h' '*.cc'); then
  echo "check-format: cannot list the project's files: git ls-files failed" \
       "(run it inside the project's git checkout)" >&2
  exit 2
fi
if [ -z "$files" ]; then
  echo "check-format: git ls-files lists no C++ sources in $PWD" >&2
  exit 2
fi

scripts/install-deps.sh
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# One clang-format per file, eight at a time; a file is named when the
# formatter would change it (or cannot read it).
mapfile -t changed < <(printf '%s\n' "$files" | xargs -d '\n' -P 8 -n 1 sh -c \
  'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' check-format | sort)

if [ ${#changed[@]} -gt 0 ]; then
  printf 'check-format: clang-format would change %s\n' "${changed[@]}" >&2
  echo "check-format: ${#changed[@]} file(s) differ; run clang-format -i on them" >&2
  exit 1
fi
