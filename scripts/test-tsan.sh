#!/usr/bin/env bash
# Builds the tests of the threaded parts (the scrape controller, the
# observability reports, the stats layer, a started PostgreSQL receiver,
# contexts cancelled across threads, atomic numbers, attribute counters, and
# the data model's registry of lists in use, which other threads' changes
# consult) under ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=(scraperhelper_test obsreport_test stats_test postgresqlreceiver_e2e_test context_test number_test attribute_test pdata_test)
scripts/install-deps.sh
cmake --preset tsan
cmake --build --preset tsan --target "${tests[@]}"
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --preset tsan -R "$regex"
