#!/usr/bin/env bash
# Checks the direction of includes between the project's layers. Two rules:
#
# - A file may include headers of its own unit and of the units listed for it
#   below, and nothing else of the project; test code of a unit may also
#   include the units listed for it in tests_also. A unit is a top-level
#   folder or, inside platform/, model/, internal/ and receiver/, a
#   second-level one (the files directly in internal/ are the unit internal);
#   model/pdata/internal, the handle and list bases below the handles, and
#   receiver/postgresqlreceiver/internal/metadata, the metric builder below the
#   receiver, are units of their own.
# - Only test code may include test code. Test code is the tests and the test
#   support that only tests use (see is_test_code).
#
# Quoted includes are project headers. An include in angle brackets is one too
# when its first path segment is a project folder (a top-level folder that
# holds sources), since the source root is an include directory of every
# target; other angle-bracket includes are system and library headers and are
# not checked.
#
# The rules hold only if the script reads the file each include names, so it
# refuses what it cannot read plainly (with the file and line):
# - an include that is not `#include "path"` or `#include <path>` on one line
#   (a macro, a comment before the path, a line continuation), and
#   #include_next and #import;
# - a path with a leading /, or a ., .. or empty segment;
# - a quoted path that names a file beside the including file: the compiler
#   looks there first, so write the path from the source root.
# The reader goes by lines: an include inside a block comment or a raw string
# is checked as well (no source has one).
#
# The files are the C++ sources that scripts/cxx-sources.sh lists; C++ files
# under other names are refused. Prints every include that breaks a rule and
# exits 1 when there is one; exits 2 when it cannot list the project's files.
#
#   scripts/check-includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/cxx-sources.sh
source scripts/cxx-sources.sh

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
  # the component model the receivers build on
  [config]="platform/*"
  [consumer]="model/* platform/*"
  [component]="config consumer metric trace platform/*"
  [internal/obsreportconfig]="config platform/*"
  # the scraper report counts the failed items of a partial scrape error:
  # receiver/scrapererror, the one part of receiver/ below the reports
  [obsreport]="component config internal/obsreportconfig receiver/scrapererror trace platform/*"
  # the receiver framework: the partial scrape error at the bottom, the
  # receiver factories, and the scrape controller, which reports through
  # obsreport; none of it knows a particular receiver
  [receiver/scrapererror]="platform/*"
  [receiver/receiverhelper]="component platform/*"
  [receiver/scraperhelper]="component config consumer model/pdata obsreport receiver/scrapererror platform/*"
  # the PostgreSQL receiver on the framework, and the metric builder it
  # scrapes into, which knows nothing of the receiver
  [receiver/postgresqlreceiver/internal/metadata]="model/pdata platform/*"
  [receiver/postgresqlreceiver]="component config consumer model/pdata receiver/postgresqlreceiver/internal/metadata receiver/receiverhelper receiver/scrapererror receiver/scraperhelper platform/*"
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
  # the reports' and the scrape controller's tests record their spans
  [obsreport]="internal/tracetest"
  [receiver/scraperhelper]="internal/tracetest trace"
  # the receiver factories' tests hand their receivers a consumer double
  [receiver/receiverhelper]="consumer"
  # the receiver's tests compare the metrics they scrape with golden files,
  # whose schemas their main registers
  [receiver/postgresqlreceiver]="internal/scrapertest model/internal"
)

# The unit of a path, in REPLY.
unit_of() {
  local top=${1%%/*} rest=${1#*/}
  case $1 in
    model/pdata/internal/*) REPLY=model/pdata/internal ;;
    receiver/postgresqlreceiver/internal/metadata/*)
      REPLY=receiver/postgresqlreceiver/internal/metadata ;;
    platform/*/* | model/*/* | internal/*/* | receiver/*/*) REPLY="$top/${rest%%/*}" ;;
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

# The reader of includes. It joins continued lines (a backslash at the end),
# skips line comments, and prints one record per line whose directive (after
# # or its digraph %:) names include, include_next or import:
#   FILE <tab> LINE <tab> KIND <tab> TEXT
# KIND is " or < for a plain include, with its path as TEXT; otherwise it says
# why the line cannot be read as a path (split, include_next, import,
# unreadable) and TEXT is the line. The file names come prefixed with ./ so
# that awk cannot take a name with = for an assignment.
# shellcheck disable=SC2016 # awk's $0, not the shell's
read_includes='
  function flush(   s, d, n, at) {
    if (parts == 0) return
    s = text; gsub(/\t/, " ", s); n = parts; parts = 0
    if (s ~ /^ *\/\//) return
    if (!match(s, /#|%:/)) return
    if ((substr(s, RSTART) " ") !~ /[^A-Za-z0-9_](include|include_next|import)[^A-Za-z0-9_]/) return
    d = s; sub(/^ *%:/, "#", d)  # the directive, with # for its digraph
    at = file "\t" start "\t"
    if (d ~ /^ *# *include *("[^"]*"|<[^>]*>) *(\/[\/*].*)?$/) {
      if (n > 1) { print at "split\t" s; return }
      match(d, /"[^"]*"|<[^>]*>/)
      print at substr(d, RSTART, 1) "\t" substr(d, RSTART + 1, RLENGTH - 2)
    } else if (d ~ /^ *# *include_next([^A-Za-z0-9_]|$)/) {
      print at "include_next\t" s
    } else if (d ~ /^ *# *import([^A-Za-z0-9_]|$)/) {
      print at "import\t" s
    } else {
      print at (n > 1 ? "split" : "unreadable") "\t" s
    }
  }
  FNR == 1 { flush(); file = substr(FILENAME, 3) }
  {
    line = $0; sub(/\r$/, "", line)
    if (parts == 0) { start = FNR; text = "" }
    parts++
    if (match(line, /\\[ \t]*$/)) { text = text substr(line, 1, RSTART - 1); next }
    text = text line; flush()
  }
  END { flush() }
'

if ! cxx_list_sources; then
  echo "check-includes: cannot list the project's files: git ls-files failed" \
    "(run it in a git checkout of the project)" >&2
  exit 2
fi
if [ ${#cxx_sources[@]} -eq 0 ]; then
  echo "check-includes: git ls-files lists no C++ sources in $PWD:" \
    "not a git checkout of the project" >&2
  exit 2
fi

status=0
for file in "${cxx_refused[@]}"; do
  echo "check-includes: $(cxx_refusal "$file")"
  status=1
done

# The project folders (top-level folders that hold sources) and the sources,
# for the look-up beside the including file.
declare -A project_folders=() is_source=()
for file in "${cxx_sources[@]}" "${cxx_refused[@]}"; do
  is_source[$file]=1
  if [[ $file == */* ]]; then project_folders[${file%%/*}]=1; fi
done

# Each source's unit; a source whose unit has no entry is reported once here.
declare -A unit=()
for file in "${cxx_sources[@]}"; do
  unit_of "$file"; unit[$file]=$REPLY
  if [[ ! -v allowed[$REPLY] ]]; then
    echo "check-includes: $file: its folder $REPLY has no entry in scripts/check-includes.sh"
    status=1
  fi
done

if ! includes=$(awk "$read_includes" "${cxx_sources[@]/#/./}"); then
  echo "check-includes: cannot read the project's sources" >&2
  exit 2
fi

while IFS=$'\t' read -r file line kind inc; do
  [ -n "$file" ] || continue  # no includes at all
  # The forms the script cannot read as a path.
  case $kind in
    split)
      echo "check-includes: $file:$line: cannot read the include as a path: it is split by a line continuation: $inc"
      status=1; continue ;;
    include_next)
      echo "check-includes: $file:$line: $inc: #include_next is refused (the file it opens depends on the order of the include directories; use #include)"
      status=1; continue ;;
    import)
      echo "check-includes: $file:$line: $inc: #import is refused (use #include)"
      status=1; continue ;;
    unreadable)
      echo "check-includes: $file:$line: cannot read the include as a path: $inc (write #include \"path\" or #include <path>, alone on its line)"
      status=1; continue ;;
  esac
  # A path the script would read as another file than the compiler opens.
  case /$inc/ in
    //* | */./* | */../* | *//*)
      echo "check-includes: $file:$line: includes $inc (refused: write the path from the source root, without a leading / and without ., .. or empty segments)"
      status=1; continue ;;
  esac
  if [ "$kind" = "<" ] && [[ ! -v project_folders[${inc%%/*}] ]]; then continue; fi
  dir=${file%/*}
  if [ "$kind" = '"' ] && [[ $file == */* && -v is_source[$dir/$inc] ]]; then
    echo "check-includes: $file:$line: includes $inc, which is $dir/$inc beside it (write the path from the source root)"
    status=1; continue
  fi
  from=${unit[$file]}
  [[ -v allowed[$from] ]] || continue  # reported above
  deps=${allowed[$from]}
  [ "$deps" = "*" ] && continue  # may include anything: nothing more to check
  test_code=0
  if is_test_code "$file"; then
    test_code=1
    if [[ -v tests_also[$from] ]]; then deps="$deps ${tests_also[$from]}"; fi
  fi
  read -ra patterns <<<"$deps"  # read splits without expanding the patterns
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
done <<<"$includes"
exit $status
