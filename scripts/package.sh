#!/usr/bin/env bash
# Installs what is missing, builds Quillet for release with Debian's hardening flags and makes
# its Debian package in the build folder (build-package unless one is given):
#   bash scripts/package.sh && apt install ./build-package/quillet_*.deb
# --no-deps leaves out the installation of missing packages (the tests use it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [[ "${1:-}" == "--no-deps" ]]; then
    shift
else
    "$root/scripts/deps.sh"
fi
build="${1:-$root/build-package}"

# The flags Debian builds its packages with, hardening included; without -g, since the
# package's program is stripped anyway.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
export DEB_CXXFLAGS_MAINT_STRIP="-g"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF \
    -DQUILLET_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/quillet_*.deb
(cd "$build" && cpack -G DEB)
