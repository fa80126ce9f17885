#!/bin/sh
# Rewrites the pinned markup documents (tests/golden/html_*, xml_*, rss, json*) from the current
# build: run after a deliberate change of the documents, then review the diff before committing.
#   tests/golden/regenerate_markup.sh [BUILD_DIR]   (default build-asan)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$top/build-asan"}
cmake --build "$build" -j 4 --target markup_tests
cd "$build"
TABRIX_UPDATE_GOLDEN=1 LC_ALL=C.UTF-8 ./markup_tests --gtest_filter='Documents/GoldenCases.*'
