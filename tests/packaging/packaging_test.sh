#!/usr/bin/env bash
# packaging_test.sh SOURCE_FOLDER BUILD_FOLDER TARVELLO_JOIN
set -u
source=$1 built=$2 join=$3
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

desktop-file-validate "$source/app.tarvello.Tarvello.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$built/app.tarvello.Tarvello.metainfo.xml" || fail "appstreamcli validate"
for option in $("$join" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    # roff writes a minus as \-
    grep -qF -- "${option//-/\\-}" "$built/tarvello-join.1" || fail "tarvello-join.1 does not name $option"
done
exit $((failures > 0))
