#!/usr/bin/env bash
# Copyright (C) 2026 Veltrane <https://tarvello.app/>
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs tarvello-join on files made here and checks its output, messages and exit codes.
set -u
join=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

printf '<html><head><title>A</title></head><body><p>one</p></body></html>' >"$work/a.htm"
printf '<body><p>two \xe2\x82\xac</p></body>' >"$work/b.htm"
blank='<html><head><meta charset="utf-8"></head><body>'

"$join" "$work/a.htm" "$work/b.htm" >"$work/out" 2>"$work/err"
check "two files to standard output, exit 0" test $? -eq 0
check "the bodies in order" test "$(cat "$work/out")" = "$blank<p>one</p><p>two €</p></body></html>"

"$join" "$work/a.htm" "$work/missing.htm" "$work/b.htm" -o "$work/joined.htm" 2>"$work/err"
check "a missing file gives exit 1" test $? -eq 1
check "the missing file is named on standard error" grep -q "missing.htm" "$work/err"
check "the others are still joined" grep -q "<p>one</p><p>two €</p>" "$work/joined.htm"

printf '%s\n%s\n' "$work/b.htm" "$work/a.htm" | "$join" - >"$work/out"
check "paths from standard input, in their order" test "$(cat "$work/out")" = "$blank<p>two €</p><p>one</p></body></html>"

"$join" >/dev/null 2>&1
check "no files is bad usage (exit 2)" test $? -eq 2
"$join" --no-such-option "$work/a.htm" >/dev/null 2>&1
check "an unknown option is bad usage (exit 2)" test $? -eq 2
"$join" --help >"$work/out" 2>&1
check "--help exits 0 and explains the usage" grep -q -- "-o" "$work/out"

"$join" -o "$work/no-such-folder/out.htm" "$work/a.htm" 2>/dev/null
check "an output that cannot be written is reported (exit 2)" test $? -eq 2

cat >"$work/word.htm" <<'HTML'
<html xmlns:o="urn:schemas-microsoft-com:office:office">
<head><meta name=ProgId content=Word.Document><style><!-- p.MsoNormal {margin:0cm; font-family:"Calibri"} --></style></head>
<body lang=EN-GB><div class=WordSection1><p class=MsoNormal>Minutes<o:p></o:p></p></div></body></html>
HTML
"$join" "$work/a.htm" "$work/word.htm" >"$work/out" 2>"$work/err"
check "a Word file sends the list through the word processor" grep -qi "<meta name=ProgId content=Word.Document>" "$work/out"
check "the Word document's style sheet is kept" grep -q "p.MsoNormal" "$work/out"
check "the first document is followed by a page break" grep -q "page-break-before:always'" "$work/out"
check "both documents are in it" sh -c "grep -q '<p>one</p>' '$work/out' && grep -q 'Minutes' '$work/out'"
check "no temporary folder is left behind" sh -c "! ls -d \"\${TMPDIR:-/tmp}\"/tarvello-join-* >/dev/null 2>&1"

"$join" --help | grep -q "Usage: tarvello-join"
check "--help starts with the usage line" test $? -eq 0
"$join" --jobs 0 "$work/a.htm" >/dev/null 2>&1
check "a job count of 0 is bad usage (exit 2)" test $? -eq 2
"$join" --jobs 1 "$work/a.htm" "$work/b.htm" >"$work/one" && "$join" -j 4 "$work/a.htm" "$work/b.htm" >"$work/four"
check "the number of jobs does not change the document" cmp -s "$work/one" "$work/four"

# The options: parts with their own looks, relative addresses for where OUTPUT lies, pictures inside.
"$join" --help | grep -q -- "--keep-look" && "$join" --help | grep -q -- "--embed"
check "--help lists --keep-look and --embed" test $? -eq 0
mkdir -p "$work/pages/img" "$work/saved"
printf '\211PNG' >"$work/pages/img/p.png"
printf '<style>p{color:red}</style><p id=x>one <img src=img/p.png> <a href=two.htm#x>two</a>' >"$work/pages/one.htm"
printf '<p id=x>two <a href=one.htm>one</a>' >"$work/pages/two.htm"
"$join" --keep-look -o "$work/saved/out.htm" "$work/pages/one.htm" "$work/pages/two.htm"
check "--keep-look joins the files (exit 0)" test $? -eq 0
check "--keep-look confines a page's style sheet to its part" \
    grep -q 'p:where(#tarvello-part-1,#tarvello-part-1 \*){color:red}' "$work/saved/out.htm"
check "--keep-look writes addresses for where OUTPUT lies" grep -q 'src="../pages/img/p.png"' "$work/saved/out.htm"
check "--keep-look turns links between the files into links inside" \
    sh -c "grep -q 'href=\"#x-2\"' '$work/saved/out.htm' && grep -q 'href=\"#tarvello-part-1\"' '$work/saved/out.htm'"
"$join" --keep-look --embed "$work/pages/one.htm" >"$work/embedded"
check "--embed puts the picture inside" grep -q 'src="data:image/png;base64,iVBORw=="' "$work/embedded"

# The output is replaced in one step: a write that fails half-way (a file-size limit) leaves the old file.
echo old >"$work/keep.htm"
head -c 300000 /dev/zero | tr '\0' 'x' | sed 's/^/<p>/' >"$work/big.htm"
(trap '' XFSZ; ulimit -f 64; "$join" -o "$work/keep.htm" "$work/big.htm" 2>"$work/err")
check "a failed write exits 2" test $? -eq 2
check "a failed write leaves the old file as it was" test "$(cat "$work/keep.htm")" = old
check "a failed write leaves no temporary file" sh -c "! ls -A '$work' | grep -q '^\.keep'"

echo "$passes passed, $failures failed"
test "$failures" -eq 0
