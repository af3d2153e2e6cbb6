#!/usr/bin/env bash
# Installs what is missing, builds the game into build/ and runs it from its game folder
# (build/game/) on the sample data. Until the menus can be driven the run is a fixed number of frames:
# by default 900 (fifteen seconds at 60 frames a second: the start-up, its videos and the main menu),
# then the game ends cleanly. Arguments replace
# the default options of the engine stand-in, for example:
#   bash scripts/run.sh --frames 300 --fixed-step
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "$#" -eq 0 ]; then
  set -- --frames 900
fi
exec build/game/zeph "$@"
