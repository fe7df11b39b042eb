#!/usr/bin/env bash
# Builds the Debian package corvane_<version>_amd64.deb; with --check also checks it: its
# contents, lintian (no errors), the desktop entry, and the *.ecu file type as a desktop sees it.
#
#   scripts/package.sh [--check]
#
# The package is built in build-package (a Release build with Debian's hardening flags); set
# PACKAGE_BUILD_DIR to use another folder, e.g. PACKAGE_BUILD_DIR=build to package the build the
# tests ran on (CI does, to save a second compile). The .deb is left in that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
CHECK=0
for arg in "$@"; do
  case "$arg" in
    --check) CHECK=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done

scripts/deps.sh --package
BUILD_DIR=${PACKAGE_BUILD_DIR:-build-package}
BUILD_TYPE=Release
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  # Keep the build type of a folder that already exists (no second compile of the same tree).
  BUILD_TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
  BUILD_TYPE=${BUILD_TYPE:-Release}
  cmake -S . -B "$BUILD_DIR" -DCORVANE_PACKAGE=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
else
  # Debian's flags: hardening (fortify, stack protector, relro) and reproducible paths.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=$BUILD_TYPE -DCORVANE_PACKAGE=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target corvane corvane-cli corvane-sim package-extras
rm -f "$BUILD_DIR"/corvane_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD_DIR"/corvane_*_amd64.deb)
echo "package: $DEB"
[ "$CHECK" -eq 1 ] || exit 0

# ---- checks ----
fail=0
problem() { echo "package check FAILED: $*" >&2; fail=1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Contents.
dpkg-deb -c "$DEB" | awk '{print $NF}' | sed 's#^\./#/#' > "$WORK/contents"
for path in /usr/bin/corvane /usr/bin/corvane-cli /usr/bin/corvane-sim \
            /usr/share/applications/corvane.desktop \
            /usr/share/icons/hicolor/scalable/apps/corvane.svg \
            /usr/share/icons/hicolor/48x48/apps/corvane.png \
            /usr/share/icons/hicolor/128x128/apps/corvane.png \
            /usr/share/icons/hicolor/256x256/apps/corvane.png \
            /usr/share/mime/packages/corvane.xml \
            /usr/share/man/man1/corvane.1.gz /usr/share/man/man1/corvane-cli.1.gz /usr/share/man/man1/corvane-sim.1.gz \
            /usr/share/doc/corvane/copyright /usr/share/doc/corvane/changelog.gz; do
  grep -qxF "$path" "$WORK/contents" || problem "$path is not in the package"
done
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libqt6core6 libqt6widgets6 libqt6serialport6 libqt6svg6 libqcustomplot libcups2; do
  [[ "$depends" == *"$lib"* ]] || problem "Depends lacks $lib: $depends"
done
echo "contents: $(wc -l < "$WORK/contents") entries; Depends: $depends"

# lintian: every tag is shown; errors fail the check.
if ! lintian --fail-on error --info "$DEB"; then
  problem "lintian reports errors"
fi

# The files as installed, in a folder of their own.
dpkg-deb -x "$DEB" "$WORK/root"
SHARE="$WORK/root/usr/share"
desktop-file-validate "$SHARE/applications/corvane.desktop" || problem "desktop-file-validate"
grep -qx 'Exec=corvane %f' "$SHARE/applications/corvane.desktop" || problem "the desktop entry does not open a file with corvane %f"
if grep -qi '^MimeType=.*log' "$SHARE/applications/corvane.desktop" || grep -q 'pattern="\*\.log"' "$SHARE/mime/packages/corvane.xml"; then
  problem "the package claims *.log files"
fi
xmllint --noout "$SHARE/mime/packages/corvane.xml" || problem "the MIME XML is not well-formed"
for page in corvane corvane-cli corvane-sim; do
  zcat "$SHARE/man/man1/$page.1.gz" | grep -q '^\.SH DESCRIPTION' || problem "the manual page of $page has no description"
done

# How a desktop sees the file type: the MIME database and the desktop cache made from the
# package's files alone, then xdg-mime asked about a sample configuration file.
export XDG_DATA_HOME="$WORK/none" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_DIRS="$SHARE:/usr/share"
update-mime-database "$SHARE/mime" >/dev/null
update-desktop-database "$SHARE/applications"
printf 'Date: 13.12.2026\r\n\r\n--- DATA END ---\r\n' > "$WORK/sample.ecu"
mkdir -p "$XDG_CONFIG_HOME"
type=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION xdg-mime query filetype "$WORK/sample.ecu")
[ "$type" = "application/x-corvane-ecu" ] || problem "xdg-mime gives '$type' for a *.ecu file"
default=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION xdg-mime query default application/x-corvane-ecu)
[ "$default" = "corvane.desktop" ] || problem "xdg-mime opens application/x-corvane-ecu with '$default'"
echo "xdg-mime: sample.ecu is $type, opened by $default"

if [ "$fail" -ne 0 ]; then
  echo "package check: FAILED" >&2
  exit 1
fi
echo "package check: $(basename "$DEB") passed"
