#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the Release build, then the engine and processor tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

if [ "${VESPERIN_SKIP_SANITIZERS:-0}" != "1" ]; then
    san="$root/build-sanitize"
    "$root/scripts/configure.sh" "$san" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESPERIN_SANITIZE=ON
    cmake --build "$san" --target vesperin_sanitized_tests
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$san" --output-on-failure -j "$jobs" -L sanitize
fi
