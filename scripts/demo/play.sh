#!/usr/bin/env bash
# The demo play of scripts/run.sh on a built build folder:  play.sh [BUILD [SAVE_FOLDER [PLAY [FRAMES]]]]
# The play of BUILD/PLAY/ (default: the quick race weekend of BUILD/demo/; BUILD default: build/) with
# the stage lines on standard error, then the saved classification read back by
# BUILD/tools/raceresults/raceresults from SAVE_FOLDER (default: BUILD/PLAY-save/; emptied first).
# FRAMES ends a run that would not quit (default 72000). $ZEPH_DEMO_LOG adds log contexts to the
# stage lines; $ZEPH_RACERESULTS, another table tool (the program tests run their own build's on
# another build's play). Ends with the program's exit code when it failed, else with the table tool's.
set -euo pipefail
build="$(cd "${1:-$(dirname "$0")/../../build}" && pwd)"
play="${3:-demo}"
save="${2:-$build/$play-save}"
frames="${4:-72000}"
rm -rf "$save"
mkdir -p "$save"
# The weekend's two races take about 11 minutes of game time; the frame limit only ends a run that
# would not quit.
set +e
ZEPH_APPDATA="$save" ZEPH_LOG="/GAME/STAGE${ZEPH_DEMO_LOG:+,$ZEPH_DEMO_LOG}" "$build/$play/zeph" --fixed-step --frames "$frames" \
  --input-script "$build/$play/DemoPad.txt"
code=$?
set -e
if [ "$code" -ne 0 ]; then
  exit "$code"
fi
exec "${ZEPH_RACERESULTS:-$build/tools/raceresults/raceresults}" --game "$build/$play" "$save"
