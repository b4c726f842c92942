#!/bin/sh
# Builds Quillet's Debian package as scripts/package.sh does (a release build of the program
# alone, in a folder of its own) and checks it as the desktop, a user and Debian would: the
# files that `cmake --install` puts in place validate, the manual page renders without
# warnings, the package holds the program and its data with dependencies computed from the
# linked libraries, its program runs once unpacked, and lintian reports no error and no
# warning besides the ones listed below.
#
# Usage: debian_package.sh SOURCE_DIR WORK_DIR
# Exits 77 (skipped) when a packaging tool is missing.
set -eu

source=$1
work=$2
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags cpack lintian desktop-file-validate \
    appstreamcli man rsvg-convert gzip od; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages dpkg-dev, lintian, desktop-file-utils," \
            "appstream, man-db, librsvg2-bin)"
        exit 77
    fi
done

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
check() {  # what, expected, actual
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        fail "$1: expected '$2', got '$3'"
    fi
}

mkdir -p "$work"
build="$work/build"
bash "$source/scripts/package.sh" --no-deps "$build" > "$work/package.log" 2>&1 || {
    cat "$work/package.log"
    echo "FAILED: scripts/package.sh"
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# The desktop entry, as data/ configured it, carries the application id in its name.
set -- "$build"/data/*.desktop
id=$(basename "$1" .desktop)
echo "version $version, application id $id"

# What a user gets from `cmake --install`.
prefix="$work/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
expected="bin/quillet
share/applications/$id.desktop
share/doc/quillet/copyright
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/quillet.1
share/metainfo/$id.metainfo.xml"
check "the installed files" "$expected" \
    "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}
for size in 48 256; do
    check "the ${size} pixel icon's size" "${size}x${size}" \
        "$(png_size "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")"
done

desktop="$prefix/share/applications/$id.desktop"
# Hints (suggestions) are allowed; errors and warnings are not.
if desktop-file-validate "$desktop" > "$work/desktop.log" 2>&1 &&
    ! grep -qE ': (error|warning):' "$work/desktop.log"; then
    echo "ok: desktop-file-validate"
else
    fail "desktop-file-validate:"
    cat "$work/desktop.log"
fi
check "the desktop entry starts the program with the files" "quillet %F" \
    "$(sed -n 's/^Exec=//p' "$desktop")"
check "the desktop entry's icon" "$id" "$(sed -n 's/^Icon=//p' "$desktop")"
mimeTypes=$(sed -n 's/^MimeType=//p' "$desktop")
for type in text/x-csrc text/x-chdr text/x-c++src text/x-c++hdr; do
    case ";$mimeTypes" in
        *";$type;"*) echo "ok: opens $type" ;;
        *) fail "the desktop entry does not open $type" ;;
    esac
done

if appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" \
    > "$work/appstream.log" 2>&1; then
    echo "ok: appstreamcli validate"
else
    fail "appstreamcli validate:"
    cat "$work/appstream.log"
fi
if ! grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml"; then
    fail "the AppStream metadata does not name release $version"
fi

page="$prefix/share/man/man1/quillet.1"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
check "the manual page renders without warnings" "" "$warnings"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
for text in "Quillet $version" "--format" "--version" "KEYS" "LAYOUT" "Backspace"; do
    case "$rendered" in
        *"$text"*) ;;
        *) fail "the manual page does not say \"$text\"" ;;
    esac
done

check "the installed program's --version" "quillet $version" "$("$prefix/bin/quillet" --version)"

# The package.
set -- "$build"/quillet_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "FAILED: no single quillet_*.deb in $build"
    exit 1
fi
deb=$1
echo "package: $(basename "$deb")"
check "the package's name" quillet "$(dpkg-deb -f "$deb" Package)"
check "the package's version" "$version-1" "$(dpkg-deb -f "$deb" Version)"
check "the package's section" editors "$(dpkg-deb -f "$deb" Section)"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in
    *?" <"*@*">") echo "ok: maintainer $maintainer" ;;
    *) fail "the maintainer '$maintainer' is not 'Name <address>'" ;;
esac
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Computed by dpkg-shlibdeps: versioned entries for the libraries the program links.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    case "$depends" in
        *"$library (>= "*) ;;
        *) fail "the dependencies do not name $library with a version" ;;
    esac
done
description=$(dpkg-deb -f "$deb" Description)
case "$description" in
    *"tree of blocks"*) echo "ok: the package has a description" ;;
    *) fail "the package's description: $description" ;;
esac

unpacked="$work/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
expected="usr/bin/quillet
usr/share/applications/$id.desktop
usr/share/doc/quillet/changelog.Debian.gz
usr/share/doc/quillet/copyright
usr/share/icons/hicolor/256x256/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/quillet.1.gz
usr/share/metainfo/$id.metainfo.xml"
check "the package's files" "$expected" \
    "$(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort)"
check "the unpacked manual page" "$(cat "$page")" \
    "$(gzip -dc "$unpacked/usr/share/man/man1/quillet.1.gz")"

check "the unpacked program's --version" "quillet $version" \
    "$("$unpacked/usr/bin/quillet" --version)"
printf 'int main() {\n  if (x) { y(); }\n  return 0;\n}\n' > "$work/small.c"
expected=$(printf 'int main()\n{\n    if (x)\n    {\n        y();\n    }\n    return 0;\n}')
check "the unpacked program's --format" "$expected" \
    "$("$unpacked/usr/bin/quillet" --format "$work/small.c")"

# The one warning that stays: initial-upload-closes-no-bugs, since the package is not
# uploaded to Debian, so there is no "intent to package" bug for its first changelog entry to
# close. Every other warning fails the test.
if lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$deb" > "$work/lintian.log" 2>&1; then
    echo "ok: lintian"
else
    fail "lintian:"
fi
grep -E '^[EWIPX]: ' "$work/lintian.log" || true

[ "$failures" -eq 0 ]
