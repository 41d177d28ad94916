#!/usr/bin/env bash
# Copyright (C) 2026 Veltrane <https://tarvello.app/>
# SPDX-License-Identifier: GPL-3.0-or-later

# Prints joined documents to PDF with tarvello-join and reads every page's text with pdftotext: with
# --page-breaks each file starts at the top of a page of its own and no page is empty; the Word route's
# documents print one per page; the table of contents' links land; failures leave no file behind.
# Arguments: tarvello-join, the samples folder, and optionally folders of real manuals (skipped when absent).
set -u
join=$1
samples=$2
shift 2
manuals=("$@")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export QTWEBENGINE_DISABLE_SANDBOX=1 # the engine's sandbox does not run as root, as CI does
export LC_ALL=C                      # A4 paper
passes=0
failures=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
# The first line of text on page $2 of PDF $1, white space squeezed.
first_line() { pdftotext -enc UTF-8 -f "$2" -l "$2" "$1" - 2>/dev/null | tr -s ' \t' ' ' | grep -m1 -v '^ *$'; }

# Every file of the list starts a page of the joined PDF with the first line its own PDF starts with, the
# joined PDF has exactly as many pages as the files' own PDFs together, and none of its pages is empty.
# The options in $also (word-split) are given to every join, the files' own included.
each_file_on_its_pages() { # label, files...
    local label=$1
    shift
    local expected=() total=0 k=0 file
    # shellcheck disable=SC2086
    for file in "$@"; do
        "$join" ${also:-} -o "$work/one.pdf" "$file" 2>/dev/null || return 1
        expected+=("$(first_line "$work/one.pdf" 1)|$((total + 1))")
        total=$((total + $(pages "$work/one.pdf")))
    done
    # shellcheck disable=SC2086
    "$join" ${also:-} --page-breaks -o "$work/joined.pdf" "$@" 2>"$work/err" || { cat "$work/err"; return 1; }
    local count
    count=$(pages "$work/joined.pdf")
    if [ "$count" != "$total" ]; then
        echo "  $label: $count pages, the files alone make $total"
        return 1
    fi
    for entry in "${expected[@]}"; do
        local page=${entry##*|} line=${entry%|*}
        if [ "$(first_line "$work/joined.pdf" "$page")" != "$line" ]; then
            echo "  $label: page $page starts with '$(first_line "$work/joined.pdf" "$page")', not '$line'"
            return 1
        fi
    done
    for ((k = 1; k <= count; k++)); do
        if [ -z "$(first_line "$work/joined.pdf" "$k")" ]; then
            echo "  $label: page $k is empty"
            return 1
        fi
    done
}

check "samples: each file at the top of a page of its own, no empty page" \
    each_file_on_its_pages samples "$samples"/0[1-5]*.htm
also=--keep-look check "samples with each file's look kept: each file at the top of a page, no empty page" \
    each_file_on_its_pages kept "$samples"/0[1-5]*.htm

for manual in "${manuals[@]}"; do
    if [ -d "$manual" ]; then
        mapfile -t files < <(find "$manual" -maxdepth 1 -name '*.html' | sort)
        check "${#files[@]} pages of the manual in $manual: each at the top of a page, no empty page" \
            each_file_on_its_pages manual "${files[@]}"
    else
        echo "skipped: no manual in $manual"
    fi
done

word="$samples/06 Meeting Notes.htm"
"$join" -o "$work/word.pdf" "$word" "$word" 2>/dev/null
check "two one-page Word files give two pages" test "$(pages "$work/word.pdf")" = 2
check "the second Word document starts the second page" test "$(first_line "$work/word.pdf" 2)" = "Meeting Notes"
"$join" --page-breaks -o "$work/word.pdf" "$word" "$word" "$word" 2>/dev/null
check "with --page-breaks three Word files give three pages" test "$(pages "$work/word.pdf")" = 3
printf '<title>Inline</title>Inline start <b>here</b><p>then a paragraph</p>' >"$work/inline.htm"
"$join" --page-breaks -o "$work/word.pdf" "$word" "$work/inline.htm" "$work/inline.htm" 2>/dev/null
check "on the Word route a file that starts in a line starts a page too" \
    test "$(pages "$work/word.pdf")|$(first_line "$work/word.pdf" 3)" = "3|Inline start here"

"$join" --toc --page-breaks -o "$work/book.pdf" "$samples"/0[1-5]*.htm 2>/dev/null
"$join" --toc --page-breaks -o "$work/book.htm" "$samples"/0[1-5]*.htm 2>/dev/null
check "the table of contents is the first page, then the first file" \
    test "$(first_line "$work/book.pdf" 1)|$(first_line "$work/book.pdf" 2)" = "Welcome to Tarvello|Welcome to Tarvello"
check "the PDF is titled with the first file's title" \
    sh -c "pdfinfo '$work/book.pdf' | grep -q '^Title: *Welcome to Tarvello$'"
check "the pages are A4 with the C locale" sh -c "pdfinfo '$work/book.pdf' | grep -q 'Page size:.*(A4)'"
pdfinfo -dests "$work/book.pdf" >"$work/dests" 2>/dev/null
links=$(grep -o 'href="#[^"]*"' "$work/book.htm" | sed 's/href="#//; s/"$//' | sort -u)
landing=0
for link in $links; do grep -q "\"$link\"" "$work/dests" && landing=$((landing + 1)); done
check "every link of the table of contents ($(echo "$links" | wc -w)) lands on a place in the PDF" \
    test "$landing" = "$(echo "$links" | wc -w)"

check "--pdf writes the PDF to standard output" \
    sh -c "'$join' --pdf '$samples/01 Welcome.htm' 2>/dev/null | head -c 5 | grep -q '%PDF-'"
check "--help names the print options" sh -c "'$join' --help | grep -q -- '--page-breaks' && '$join' --help | grep -q -- '--toc'"

# Bad cases: nothing half-written, an old PDF kept as it was, no file left behind.
mkdir "$work/out"
printf 'old PDF' >"$work/out/old.pdf"
"$join" -o "$work/missing/out.pdf" "$samples/01 Welcome.htm" 2>"$work/err"
check "a folder that does not exist is reported (exit 2)" test $? -eq 2
if [ "$(id -u)" != 0 ]; then
    chmod a-w "$work/out"
    "$join" -o "$work/out/new.pdf" "$samples/01 Welcome.htm" 2>"$work/err"
    check "a folder that cannot be written is reported (exit 2)" test $? -eq 2
    chmod u+w "$work/out"
fi
(
    ulimit -f 64 # a full disk: no file may grow beyond 64 KB
    "$join" -o "$work/out/old.pdf" "$samples"/0[1-5]*.htm 2>"$work/err"
)
check "a full disk is reported (exit 2)" test $? -eq 2
check "a full disk leaves the old PDF as it was" test "$(cat "$work/out/old.pdf")" = "old PDF"
check "and no file behind" test "$(ls -A "$work/out")" = "old.pdf"

python3 -c "print('<title>Million</title>' + '<div><b></b></div>' * 500000 + '<p>end</p>')" >"$work/million.htm"
"$join" -o "$work/out/million.pdf" "$work/million.htm" 2>"$work/err"
check "a document of a million elements is printed (exit 0)" test $? -eq 0
check "its last line is there" test "$(first_line "$work/out/million.pdf" "$(pages "$work/out/million.pdf")")" = end

echo "$passes passed, $failures failed"
test "$failures" -eq 0
