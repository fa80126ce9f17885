#!/bin/sh
# Builds wizard_screenshots and renders every wizard page and dialog into PNG files on the
# offscreen platform, in English (OUTPUT_FOLDER/en) and German (OUTPUT_FOLDER/de); a person
# looks at them; they are not committed:
#   tests/wizard/take_screenshots.sh [BUILD_FOLDER [OUTPUT_FOLDER]]
# defaults: build-asan and build-asan/screenshots.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-asan}
out=${2:-$build/screenshots}
cmake --build "$build" --target wizard_screenshots tabrix_translations
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$build/wizard_screenshots" "$out/en"
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$build/wizard_screenshots" "$out/de" de
