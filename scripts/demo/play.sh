#!/usr/bin/env bash
# The demo play of scripts/run.sh on a built build folder:  play.sh [BUILD [SAVE_FOLDER]]
# The quick race weekend from BUILD/demo/ (default: build/) with the stage lines on standard error,
# then the saved classification read back by BUILD/tools/raceresults/raceresults from SAVE_FOLDER
# (default: BUILD/demo-save/; emptied first). $ZEPH_DEMO_LOG adds log contexts to the stage lines.
# Ends with the program's exit code when it failed, else with the table tool's.
set -euo pipefail
build="$(cd "${1:-$(dirname "$0")/../../build}" && pwd)"
save="${2:-$build/demo-save}"
rm -rf "$save"
mkdir -p "$save"
# The weekend's two races take about 11 minutes of game time; the frame limit only ends a run that
# would not quit.
set +e
ZEPH_APPDATA="$save" ZEPH_LOG="/GAME/STAGE${ZEPH_DEMO_LOG:+,$ZEPH_DEMO_LOG}" "$build/demo/zeph" --fixed-step --frames 72000 \
  --input-script "$build/demo/DemoPad.txt"
code=$?
set -e
if [ "$code" -ne 0 ]; then
  exit "$code"
fi
exec "$build/tools/raceresults/raceresults" --game "$build/demo" "$save"
