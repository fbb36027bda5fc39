#!/usr/bin/env bash
# Checks the direction of includes between the project's layers. Two rules:
#
# - A file may include headers of its own unit and of the units listed for it
#   below, and nothing else of the project; test code of a unit may also
#   include the units listed for it in tests_also. A unit is a top-level
#   folder or, inside platform/, model/ and internal/, a second-level one (the
#   files directly in internal/ are the unit internal); model/pdata/internal,
#   the handle and list bases below the handles, is a unit of its own.
# - Only test code may include test code. Test code is the tests and the test
#   support that only tests use (see is_test_code).
#
# Quoted includes are project headers. An include in angle brackets is one too
# when its first path segment is a project folder (a top-level folder that
# holds sources), since the source root is an include directory of every
# target; other angle-bracket includes are system and library headers and are
# not checked. Prints every include that breaks a rule and exits 1 when there
# is one; exits 2 when it cannot list the project's files.
#
#   scripts/check-includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The units each unit may include, as bash patterns matched against the
# included header's unit: platform/* is every unit in platform/, * is any.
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
  # the data model: the wire records, then the handle and list bases, the
  # handles, and the JSON reader over both
  [model/internal]="platform/*"
  [model/pdata/internal]="platform/*"
  [model/pdata]="model/internal model/pdata/internal platform/*"
  [model/awire]="model/internal model/pdata model/pdata/internal platform/*"
  # the instrumentation API: the raw-word conversions (internal) at the
  # bottom, below attributes
  [internal]=""
  [attribute]="internal platform/*"
  [codes]="platform/*"
  [trace]="attribute codes platform/*"
  [metric]="attribute internal platform/*"
  # the receiver framework and the receiver
  [config]="platform/*"
  [consumer]="model/* platform/*"
  [component]="config consumer metric trace platform/*"
  [internal/obsreportconfig]="config platform/*"
  # the scraper report counts the failed items of a partial scrape error
  # (receiver/scrapererror); the rest of receiver/ builds on the reports
  [obsreport]="component config internal/obsreportconfig receiver trace platform/*"
  [receiver]="component config consumer model/* obsreport trace platform/*"
  # test support: comparison of metric batches and golden files, fixed test
  # data, a recording tracer
  [internal/scrapertest]="model/* platform/*"
  [internal/testdata]="model/* platform/*"
  [internal/tracetest]="trace platform/*"
  # benchmarks and fuzz targets may use anything, test support included
  [bench]="*"
  [fuzz]="*"
)

declare -A tests_also=(
  # the codec's cross-check with the protobuf library reads its documents with
  # both JSON readers
  [model/internal]="model/awire"
  # the reports' and the scrape controller's tests record their spans, and the
  # receivers' tests compare the metrics they scrape
  [obsreport]="internal/tracetest"
  [receiver]="internal/scrapertest internal/tracetest"
)

# The unit of a path, in REPLY.
unit_of() {
  local top=${1%%/*} rest=${1#*/}
  case $1 in
    model/pdata/internal/*) REPLY=model/pdata/internal ;;
    platform/*/* | model/*/* | internal/*/*) REPLY="$top/${rest%%/*}" ;;
    *) REPLY=$top ;;
  esac
}

# Whether a path is test code: a test, or test support that only tests use.
is_test_code() {
  case $1 in
    # tests (the receiver's test executable, with a main of its own, too),
    # headers shared by a unit's tests, and their helpers
    *_test.cc | *_test.h | *_test_util.h) return 0 ;;
    # test-support folders: every testing/ folder, the *test packages
    # (componenttest, consumertest, scrapertest, tracetest), fixed test data
    */testing/* | *test/* | internal/testdata/*) return 0 ;;
    # test-only sources with names of their own: certificates made at test
    # time, the receiver's client doubles, attribute values of every kind
    config/configtls/testcerts.* | receiver/postgresqlreceiver/client_mock.* | \
      model/pdata/attribute_testutil.h) return 0 ;;
  esac
  return 1
}

if ! files=$(git ls-files -- '*.h' '*.cc'); then
  echo "check-includes: cannot list the project's files: git ls-files failed" \
    "(run it in a git checkout of the project)" >&2
  exit 2
fi
if [ -z "$files" ]; then
  echo "check-includes: git ls-files lists no C++ sources in $PWD:" \
    "not a git checkout of the project" >&2
  exit 2
fi

# The project folders: top-level folders that hold sources.
declare -A project_folders=()
while IFS= read -r file; do
  if [[ $file == */* ]]; then project_folders[${file%%/*}]=1; fi
done <<<"$files"

status=0
while IFS= read -r file; do
  unit_of "$file"; from=$REPLY
  if [[ ! -v allowed[$from] ]]; then
    echo "check-includes: $file: its folder $from has no entry in scripts/check-includes.sh"
    status=1
    continue
  fi
  deps=${allowed[$from]}
  [ "$deps" = "*" ] && continue  # may include anything: nothing to check
  test_code=0
  if is_test_code "$file"; then
    test_code=1
    if [[ -v tests_also[$from] ]]; then deps="$deps ${tests_also[$from]}"; fi
  fi
  read -ra patterns <<<"$deps"  # read splits without expanding the patterns
  # Each include as its delimiter and path: "path or <path.
  while IFS= read -r inc; do
    delim=${inc:0:1} inc=${inc:1}
    if [ "$delim" = "<" ] && [[ ! -v project_folders[${inc%%/*}] ]]; then continue; fi
    if [ $test_code -eq 0 ] && is_test_code "$inc"; then
      echo "check-includes: $file includes $inc (test support: only tests and test support may include it)"
      status=1
    fi
    unit_of "$inc"; to=$REPLY
    [ "$to" = "$from" ] && continue
    ok=0
    for p in "${patterns[@]}"; do
      # shellcheck disable=SC2053 # $p is a pattern
      if [[ $to == $p ]]; then ok=1; break; fi
    done
    if [ $ok -eq 0 ]; then
      echo "check-includes: $file includes $inc ($from may not include $to)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\("[^"]*\|<[^>]*\)[">].*/\1/p' "$file")
done <<<"$files"
exit $status
