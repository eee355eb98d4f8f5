#!/usr/bin/env bash
# Sets up, builds and starts the app wired to the virtual controller, so every
# feature can be tried without hardware.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh --target QuorveliumDemo Quorvelium

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
Quorvelium is built, but there is no display to open its window on (DISPLAY is not set).
Run this command from a desktop session, or start the demo on a virtual display:
    xvfb-run -s "-screen 0 1280x800x24" build/bin/QuorveliumDemo
MSG
    exit 2
fi

exec build/bin/QuorveliumDemo
