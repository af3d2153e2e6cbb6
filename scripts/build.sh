#!/usr/bin/env bash
# Installs what is missing and builds the normal configuration in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja "$@"
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
