#!/usr/bin/env bash
# Installs what is missing, builds both deliverables (the VST3 plug-in and the
# standalone program), installs the plug-in into ~/.vst3 and starts the
# standalone program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VESPERIN_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target Vesperin_VST3 Vesperin_Standalone

artefacts="$build/plugin/Vesperin_artefacts/Release"
bundle="$artefacts/VST3/Vesperin.vst3"
program="$artefacts/Standalone/Vesperin"

# ~/.vst3 is where Linux hosts look for VST3 plug-ins.
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Vesperin.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed the VST3 plug-in: $HOME/.vst3/Vesperin.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the standalone program cannot open its window."
    echo "Run it under a virtual X server instead:"
    echo "    xvfb-run -a -s \"-screen 0 1920x1200x24\" \"$program\""
    echo "It keeps its settings only when its window is closed; README.md says how to do that under xvfb-run."
    exit 0
fi

echo "Starting the standalone program: $program"
exec "$program"
