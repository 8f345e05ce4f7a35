#!/usr/bin/env bash
# A manual page keeps up with its program: every option (and command) --help lists is described
# in it, and it formats without warnings.
# Usage: man_page.sh PROGRAM MANPAGE     (the game, or portivo-save, whose commands count too)
set -u
game=$1
page=$2
fail() { echo "FAIL: $*"; exit 1; }

help=$("$game" --help) || fail "--help failed"
options=$( (grep -o -- '--[a-z][a-z-]*' <<<"$help"; sed -n 's/^ *\(usage:\)\{0,1\} *portivo-save \([a-z]\{1,\}\).*/\2/p' <<<"$help") | sort -u)
[ -n "$options" ] || fail "no options in --help"
missing=""
for o in $options; do
    roff=${o//-/\\-}
    grep -qF -- "$roff" "$page" || missing+=" $o"
done
[ -z "$missing" ] || fail "options in --help but not in $page:$missing"

if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff warns: $warnings"
fi
echo "ok: $(wc -w <<<"$options") options described"
