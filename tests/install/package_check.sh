#!/usr/bin/env bash
# The Debian package as CPack makes it from the build folder: the files a desktop program
# installs are in it, and lintian finds no error and no warning.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$(ls "$out"/makhzan_*.deb)"
listing="$(dpkg-deb -c "$deb")"
for file in usr/bin/makhzan usr/bin/makhzan-tool usr/share/applications/app.makhzan.makhzan.desktop \
    usr/share/metainfo/app.makhzan.makhzan.metainfo.xml usr/share/man/man1/makhzan.1.gz \
    usr/share/man/man1/makhzan-tool.1.gz usr/share/doc/makhzan/copyright \
    usr/share/doc/makhzan/changelog.gz usr/share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/makhzan.png; do
    grep -q " \./$file\$" <<<"$listing" || { echo "missing from the package: $file"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6widgets6 libqt6core6 libgsf-1-114 libzip4 libxml2 libssl3 qt6-qpa-plugins; do
    grep -q "$package" <<<"$depends" || { echo "no dependency on $package: $depends"; exit 1; }
done
# Root runs lintian with a notice on standard error; the tags go to standard output.
lintian --fail-on error,warning "$deb" 2>/dev/null
