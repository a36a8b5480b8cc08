#!/usr/bin/env bash
# Installs whatever of the build and test packages is missing (Debian 12).
# Idempotent: does nothing but a quick check when everything is there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang-format
    juce-modules-source juce-modules-source-data juce-tools
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxrender-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core jackd2
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "Missing packages: ${missing[*]}; run this as root or install sudo." >&2
    exit 1
fi

# Another package manager often runs right after boot (the automatic
# upgrades). apt-get waits for the dpkg lock itself with DPkg::Lock::Timeout,
# but apt 2.6 fails at once on the package lists lock (update) and the
# download folder's lock (install), so a failure on a lock is retried here
# until the same time is up.
lock_wait=600

apt_get() {
    local deadline=$((SECONDS + lock_wait)) errors told=0 status
    errors="$(mktemp)"
    while true; do
        status=0
        # sudo drops DEBIAN_FRONTEND from the environment; noninteractive
        # takes each question's default (jackd2: no real-time priority).
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$errors" || status=$?
        if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$errors" && [ "$SECONDS" -lt "$deadline" ]; then
            if [ "$told" -eq 0 ]; then
                echo "Another package manager is running; waiting up to $((lock_wait / 60)) minutes for it to finish:"
                sed -n 's/^E: //p' "$errors" | head -n 1
                told=1
            fi
            sleep 5
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
}

echo "Installing: ${missing[*]}"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
