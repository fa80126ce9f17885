#!/bin/sh
# Writes the expected document of the texts sheet again, after a deliberate change to the RTF
# output (check it with LibreOffice before committing it):
#     tests/golden/rtf_texts/regenerate.sh [PATH/TO/tbrx]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
tbrx=${1:-$top/build/tbrx}
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
TABRIX_CODEPAGE=CP1252 XDG_CONFIG_HOME=$settings XDG_STATE_HOME=$settings "$tbrx" "$top/tests/fixtures/rtf/tables.xlsx" "$here/expected.rtf" /sheetnum:2 /nosheetname
