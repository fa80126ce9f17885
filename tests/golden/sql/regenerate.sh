#!/bin/sh
# Writes the golden SQL and PRG scripts again from the real run, after a deliberate change:
#   tests/golden/sql/regenerate.sh [BUILD_DIR]   (default build-asan)
# Review the difference (git diff tests/golden/sql) before committing it.
set -eu
top=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$top/build-asan}
cmake --build "$build" --target sql_run_tests
TABRIX_REGENERATE_GOLDEN=1 LC_ALL=C.UTF-8 "$build/sql_run_tests" --gtest_filter='Dialects/GoldenScripts.*'
