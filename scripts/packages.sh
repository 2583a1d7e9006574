#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again.
set -euo pipefail

packages=(g++ make cmake ninja-build pkg-config ccache
          juce-modules-source ableton-link-dev libasio-dev
          libgtest-dev libbenchmark-dev fonts-jetbrains-mono fonts-liberation2
          xvfb xauth imagemagick lilv-utils clang iproute2
          libjack-jackd2-dev jackd2 liblilv-dev lv2-dev sordi)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
