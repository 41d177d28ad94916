#!/bin/sh
# The command-line joiner's contract: output, exit status, names of unreadable files, atomic replacement.
set -u
join="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

printf '<title>x</title><p>one' >"$dir/a.htm"
printf '<p>two<img src="about:p.gif">' >"$dir/b.htm"
expected='<html><head><meta charset="utf-8"></head><body><p>one</p><p>two<img src="p.gif"></p></body></html>'

[ "$("$join" "$dir/a.htm" "$dir/b.htm")" = "$expected" ] || fail "joined document on standard output"
"$join" "$dir/a.htm" "$dir/b.htm" >/dev/null 2>&1 || fail "exit status 0 when all were joined"

printf '%s\n' "$dir/a.htm" "$dir/missing.htm" "$dir/b.htm" | "$join" -o "$dir/out.htm" - 2>"$dir/err"
[ $? -eq 1 ] || fail "exit status 1 when a file could not be read"
grep -q "missing.htm" "$dir/err" || fail "the unreadable file is named on standard error"
[ "$(cat "$dir/out.htm")" = "$expected" ] || fail "the others are still joined into OUTPUT"

echo old >"$dir/keep.htm"
"$join" -o "$dir/no-such-folder/x.htm" "$dir/a.htm" 2>/dev/null
[ $? -eq 2 ] || fail "exit status 2 when the output cannot be written"
"$join" 2>/dev/null
[ $? -eq 2 ] || fail "exit status 2 without files"
"$join" --no-such-option "$dir/a.htm" 2>/dev/null
[ $? -eq 2 ] || fail "exit status 2 for an unknown option"
[ "$(cat "$dir/keep.htm")" = old ] || fail "an unrelated file stays as it was"
"$join" --help | grep -q "Usage: tarvello-join" || fail "--help"
[ -z "$(ls -A "$dir" | grep tarvello-join)" ] || fail "no temporary file is left behind"
echo "command-line joiner: all checks passed"
