#!/usr/bin/env bash
# Installs what the build and the tests need, quietly, and only what is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config clang-format
    # the test builds: Ninja, and lld, which links several times faster than ld
    ninja-build lld
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools
    qt6-translations-l10n
    # the balance chart of the item card
    qt6-charts-dev libqt6opengl6-dev
    libgsf-1-dev libzip-dev zlib1g-dev libpugixml-dev libxml2-dev libssl-dev
    # inflates and deflates worksheet parts several times as fast as zlib (MAKHZAN_ISAL; zlib
    # without it)
    libisal-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-core fonts-liberation2
    fonts-noto-ui-core
    python3-openpyxl python3-msoffcrypto-tool
    # openpyxl writes and reads the pictures of the round-trip workbooks
    python3-pil
    # a real spreadsheet program computes the formulas of the files we save, as a peer check
    libreoffice-calc-nogui python3-uno
    # the PDFs the spreadsheet window writes are read back as text and pictures
    poppler-utils
    xvfb xauth
    # the sanitizer build of the tests and the fuzz targets
    clang libclang-rt-14-dev
    # the Debian package: CPack's dependency search, and its checks
    dpkg-dev file lintian appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
