#!/usr/bin/env bash
# Makes the release package dist/ZarnekStyle-<version>-win64.zip (ZarnekStyle.scr, the user's
# README.txt with the settings guide, the fonts' licences and notices, SHA256SUMS), writes the
# zip's SHA-256 beside it (.zip.sha256) and prints it; and the Debian package of the X11 program,
# dist/zarnekstyle_<version>_amd64.deb (packaging/make_deb.sh). Every run at one commit gives the
# same bytes: the version comes from project() in CMakeLists.txt, the files' times from the commit.
#
#   scripts/package.sh                        builds build/all, packages into dist/
#   scripts/package.sh --from BUILD --out DIR packages what BUILD holds, without building
set -euo pipefail
cd "$(dirname "$0")/.."

build="" out=dist
while (($#)); do
  case $1 in
    --from) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--from BUILD_DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build/all -DCMAKE_BUILD_TYPE=Release -DZARNEK_WINDOWS=ON
  cmake --build build/all -j"$(nproc)" --target settings_guide windows_build zarnekstyle zarnekstyle_xml zarnekstyle_man
  build=build/all
fi

version=$(sed -n 's/^project(ZarnekStyle VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
git diff --quiet HEAD -- || echo "warning: the package names commit $(git rev-parse --short HEAD), but the working tree differs from it" >&2
export TZ=UTC
python3 packaging/make_package.py --scr "$build/windows/ZarnekStyle.scr" \
  --guide-tool "$build/settings_guide" --version "$version" --commit "$(git rev-parse HEAD)" \
  --epoch "${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}" --out "$out"
deb=$(bash packaging/make_deb.sh --from "$build" --out "$out")
sha256sum "$deb"
