#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine, when it is missing.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
  libsimdjson-dev
  libclang-rt-14-dev    # FuzzedDataProvider.h for the fuzz targets
  python3 python3-jsonschema  # the JSON Schema test of the knowledge-base format
  qt6-base-dev          # the desktop application and its Qt back-end (Widgets, Test)
  xvfb xauth fonts-dejavu-core  # screenshots under a virtual X server, with real fonts
  librsvg2-bin dpkg-dev fakeroot  # the Debian package: its PNG icons, its dependencies, its files' owners
  desktop-file-utils appstream  # the package's desktop entry and AppStream metadata are validated
  libicu-dev chromium   # folding for the reference's search; its page test in a real browser
  neovim                # a real client of the language server, run headless by its test
  libcmark-gfm-dev)     # a real Markdown renderer for the checks of the Markdown export
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
