#!/usr/bin/env bash
# Configures and builds everything into build/ (the app ends up at build/bin/Quorvelium).
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
# ccache keeps its cache under HOME; without one, keep it in the build folder.
if [ -z "${HOME:-}" ] && [ -z "${CCACHE_DIR:-}" ]; then
    export CCACHE_DIR="$PWD/build/.ccache"
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --parallel "$(nproc)" "$@"
