#!/usr/bin/env bash
# The bash completion of tbrx, driven as bash drives it: COMP_WORDS split at bash's word breaks
# (':' '=' '@' are words of their own), COMP_CWORD the word under the cursor. Each case names the
# words and the completions expected, in any order, as readline will insert them (the text
# before the last ':' or '=' left out).
set -u
script=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch book.xlsx Old.XLS macro.xlsm notes.txt books.txt 'two words.xls'
mkdir sub

# shellcheck source=/dev/null
source "$script" || exit 1
declare -A options_set=()
compopt() {
    local o
    for o in "$@"; do
        [[ $o == -o ]] || options_set[$o]=1
    done
}

failures=0
all_options=$(
    IFS='|'
    echo "${_tbrx_options[*]}|${_tbrx_glued[*]}"
)
# expect "WORD WORD ..." "REPLY|REPLY|..." [compopt option expected]
expect() {
    local -a words
    read -r -a words <<<"$1"
    [[ $1 == *' ' ]] && words+=("")
    COMP_WORDS=(tbrx "${words[@]}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    options_set=()
    _tbrx
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    local want
    want=$(tr '|' '\n' <<<"$2" | sort | paste -sd '|')
    if [[ $got != "$want" ]]; then
        echo "FAIL: tbrx $1 -> '$got', expected '$want'"
        failures=$((failures + 1))
    fi
    if [[ -n ${3:-} && -z ${options_set[$3]:-} ]]; then
        echo "FAIL: tbrx $1 -> without compopt -o $3"
        failures=$((failures + 1))
    fi
}

# The source: workbooks of any case, and folders to go into.
expect " " "book.xlsx|Old.XLS|macro.xlsm|two words.xls|sub" filenames
expect "b" "book.xlsx"
expect "tw" "two words.xls"
# The output: any file.
expect "book.xlsx " "book.xlsx|Old.XLS|macro.xlsm|two words.xls|sub|notes.txt|books.txt" filenames
expect "book.xlsx n" "notes.txt"
# Options by any case of their start; the glued forms with their values.
expect "book.xlsx out.csv /hdrl" "/hdrlowercase"
expect "book.xlsx out.csv /sheetn" "/sheetnames:|/sheetnum:" nospace
expect "book.xlsx out.csv /TOx" "/TOxml|/TOxls|/TOxlsx"
expect "book.xlsx out.csv /SEP" "/SEPTAB|/SEPSPACE|/SEPPIPE|/SEP,"
expect "book.xlsx out.csv /MAXP" "/MAXPERPAGE=" nospace
# After the two paths an empty word offers the options.
expect "book.xlsx out.csv " "$all_options"
# A file after an option that names one, whatever the case typed; readline keeps '/LIST:'.
expect "/LIST : bo" "books.txt|book.xlsx" filenames
expect "/list : bo" "books.txt|book.xlsx"
expect "/LIST :" "book.xlsx|Old.XLS|macro.xlsm|two words.xls|sub|notes.txt|books.txt"
expect "book.xlsx out.csv /template : su" "sub" filenames
expect "book.xlsx out.csv /LOG : n" "notes.txt"
# A value that is no file completes to nothing.
expect "book.xlsx out.csv /TITLE = ab" ""
expect "book.xlsx out.csv /FILTER2 : Qty" ""
# With a source list the one path is the output; then nothing but options.
expect "/LIST : books.txt n" "notes.txt"
expect "/LIST : books.txt out " "$all_options"
# A command file after '@', which bash keeps in the word.
expect "@ no" "@notes.txt"
expect "@ s" "@sub/" nospace
# An absolute path is a path, not an option.
expect "$folder/bo" "$folder/book.xlsx"

((failures == 0))
