#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in the Wine prefix of the
# Windows build tree (made on first use), so runs never touch ~/.wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/windows-x86/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts
mkdir -p "$WINEPREFIX"
# Tests start in parallel: the first one makes the prefix, the others wait.
exec 9>"$WINEPREFIX/.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
fi
flock -u 9
exec 9>&-
exec wine "$@"
