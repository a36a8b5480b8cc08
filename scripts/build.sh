#!/usr/bin/env bash
# Configures and builds the project in build/ (Release). Extra arguments go to `cmake --build`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VESPERIN_BUILD_DIR:-$root/build}"
"$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" "$@"
