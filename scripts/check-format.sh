#!/usr/bin/env bash
# Checks that every C++ source of the project is as clang-format, with the
# project's .clang-format, would write it. The sources are those that
# scripts/cxx-sources.sh lists; C++ files under other names are refused.
# Prints each file it would change or refuses and exits 1 when there is one;
# exits 2 when it cannot list the project's files.
# `clang-format -i FILE...` formats files in place.
#
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/cxx-sources.sh
source scripts/cxx-sources.sh

if ! cxx_list_sources; then
  echo "check-format: cannot list the project's files: git ls-files failed" \
       "(run it inside the project's git checkout)" >&2
  exit 2
fi
if [ ${#cxx_sources[@]} -eq 0 ]; then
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
# shellcheck disable=SC2016 # the inner shell expands $1
mapfile -t changed < <(printf '%s\n' "${cxx_sources[@]}" | xargs -d '\n' -P 8 -n 1 sh -c \
  'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' check-format | sort)

status=0
for file in "${cxx_refused[@]}"; do
  echo "check-format: $(cxx_refusal "$file")" >&2
  status=1
done
if [ ${#changed[@]} -gt 0 ]; then
  printf 'check-format: clang-format would change %s\n' "${changed[@]}" >&2
  echo "check-format: ${#changed[@]} file(s) differ; run clang-format -i on them" >&2
  status=1
fi
exit $status
