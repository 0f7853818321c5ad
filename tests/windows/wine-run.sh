#!/bin/sh
# Runs a Windows program under Wine, in the test run's own Wine prefix (never
# ~/.wine), quietly, with a UTF-8 locale so that the console shows every glyph.
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/katsaus-wine}"
export WINEDEBUG=-all
export LANG=C.UTF-8
exec /usr/lib/wine/wine64 "$@"
