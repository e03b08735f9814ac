#!/usr/bin/env bash
# Runs a test in a Wine prefix whose ANSI code page is 1252, a Western
# European Windows (Wine takes its code page from the locale). The prefix
# sits beside the run's own, build/wineprefix-1252 beside build/wineprefix,
# with a virtual screen and Wine server of its own, so that the tests that
# run meanwhile in the code page 936 prefix are not disturbed.
# Usage: in_code_page_1252.sh COMMAND...
set -euo pipefail

if [ -z "${WINEPREFIX:-}" ]; then
  echo "in_code_page_1252: WINEPREFIX is not set (run through script/test)" >&2
  exit 1
fi
. "$(dirname "$0")/../../script/wine-env" "$(basename "$WINEPREFIX")-1252" en_US.UTF-8
trap wine_stop EXIT
trap 'exit 130' INT TERM
wine_start_xvfb
wine_prepare_prefix
wine_start_server
status=0
"$@" || status=$?
exit $status
