#!/usr/bin/env bash
# Checks the direction of includes between the project's layers: a file may
# include headers of its own unit and of the units listed for it below, and
# nothing else of the project; a test (a *_test.cc file) may also include the
# units listed for tests. A unit is a top-level folder, or, inside platform/
# and model/, a second-level one. System and library headers (<...>) are not
# checked. Prints every include that breaks the rule and
# exits 1 when there is one.
#
#   scripts/check-includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  # the platform layer: errors at the bottom, nothing above it in the project
  [platform/errors]=""
  [platform/text]="platform/errors"
  [platform/context]="platform/errors"
  [platform/fs]="platform/errors"
  [platform/json]="platform/errors platform/text"
  [platform/logging]="platform/errors platform/json platform/text"
  [platform/protort]="platform/errors platform/text"
  [platform/sql]="platform/context platform/errors platform/text"
  [platform/stats]="platform/context platform/errors platform/text"
  # the data model
  [model/internal]="platform"
  [model/pdata]="model/internal platform"
  [model/awire]="model/internal model/pdata platform"
  # the instrumentation API
  [attribute]="internal platform"
  [codes]="platform"
  [trace]="attribute codes platform"
  [metric]="attribute internal platform"
  # the receiver framework and the receiver
  [config]="platform"
  [consumer]="model platform"
  [component]="config consumer metric trace platform"
  [internal]="config model trace platform"
  [obsreport]="component config internal receiver trace platform"
  [receiver]="component config consumer internal model obsreport trace platform"
  # benchmarks and fuzz targets may use anything
  [bench]="*"
  [fuzz]="*"
)

declare -A tests_also=(
  # the codec's cross-check with the protobuf library reads its documents with
  # both JSON readers
  [model/internal]="model/awire"
)

# The unit of a path, in REPLY.
unit_of() {
  local top=${1%%/*} rest
  case $top in
    platform|model) rest=${1#*/}; REPLY="$top/${rest%%/*}" ;;
    *) REPLY=$top ;;
  esac
}

status=0
while IFS= read -r file; do
  unit_of "$file"; from=$REPLY
  if [[ ! -v allowed[$from] ]]; then
    echo "check-includes: $file: its folder $from has no entry in scripts/check-includes.sh"
    status=1
    continue
  fi
  deps=${allowed[$from]}
  if [[ $file == *_test.cc && -v tests_also[$from] ]]; then deps="$deps ${tests_also[$from]}"; fi
  [ "$deps" = "*" ] && continue
  while IFS= read -r inc; do
    unit_of "$inc"; to=$REPLY
    [ "$to" = "$from" ] && continue
    ok=0
    for d in $deps; do
      if [ "$to" = "$d" ] || [[ $to == "$d"/* ]]; then ok=1; break; fi
    done
    if [ $ok -eq 0 ]; then
      echo "check-includes: $file includes $inc ($from may not include $to)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cc')
exit $status
