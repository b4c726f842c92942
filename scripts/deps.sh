#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillet need, when missing.
set -euo pipefail

packages=(
    build-essential cmake qt6-base-dev libgtest-dev libbenchmark-dev
    fontconfig fonts-liberation fonts-dejavu-core fonts-unifont
    xvfb xdotool imagemagick xclip x11-xserver-utils
    nlohmann-json3-dev clangd
    clang libclang-rt-14-dev
    librsvg2-bin dpkg-dev lintian desktop-file-utils appstream man-db
    libeditorconfig-dev
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
fi
