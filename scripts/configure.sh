#!/usr/bin/env bash
# Configures a build folder: configure.sh <build folder> [cmake options].
# CMake's output goes to <build folder>/configure.log; its warnings are
# printed, and the whole log when configuring fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
shift
mkdir -p "$build"
log="$build/configure.log"

# Each CMake message block: its heading line and the indented lines and blank
# lines after it, up to the next line that starts in the first column.
print_warnings() {
    awk '/^CMake (Deprecation )?Warning/ { show = 1; print; next }
         show && (/^[ \t]/ || /^$/) { print; next }
         { show = 0 }' "$log"
}

if ! cmake -S "$root" -B "$build" -G Ninja "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "Configuring $build failed; the output above is in $log." >&2
    exit 1
fi

if grep -Eq '^CMake (Deprecation )?Warning' "$log"; then
    print_warnings >&2
    echo "Configured $build with warnings (above; the whole output is in $log)." >&2
fi
