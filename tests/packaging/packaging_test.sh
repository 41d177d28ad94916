#!/usr/bin/env bash
# Copyright (C) 2026 Veltrane <https://tarvello.app/>
# SPDX-License-Identifier: GPL-3.0-or-later

# packaging_test.sh SOURCE_FOLDER BUILD_FOLDER TARVELLO TARVELLO_JOIN
set -u
source=$1 built=$2 program=$3 join=$4
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

desktop-file-validate "$source/app.tarvello.Tarvello.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$built/app.tarvello.Tarvello.metainfo.xml" || fail "appstreamcli validate"
for command in "$program" "$join"; do
    page="$built/$(basename "$command").1"
    for option in $("$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        # roff writes a minus as \-
        grep -qF -- "${option//-/\\-}" "$page" || fail "$(basename "$page") does not name $option"
    done
done
exit $((failures > 0))
