#!/usr/bin/env bash
# Makes the release packages from one build: dist/ZarnekStyle-<version>-win64.zip (ZarnekStyle.scr,
# the user's README.txt with the settings guide, LICENSE.txt, the fonts' licences and notices,
# SHA256SUMS) and dist/ZarnekStyle-<version>-x64.msi (the same ZarnekStyle.scr for System32, with
# the zip's other files but SHA256SUMS), writes each one's SHA-256 beside it (.sha256) and prints them. Every
# run at one commit gives the same bytes: the version comes from project() in CMakeLists.txt, the
# times from the commit. It also makes the Debian package of the X11 program,
# dist/zarnekstyle_<version>_amd64.deb (packaging/make_deb.sh), and prints its hash.
#
#   scripts/package.sh                        builds build/all, packages into dist/
#   scripts/package.sh --from BUILD --out DIR packages what BUILD holds, without building
#   ... --sign FILE.pfx [--timestamp URL]     signs ZarnekStyle.scr before it is packed, and the MSI,
#                                             with the certificate's password in ZARNEK_SIGN_PASSWORD
set -euo pipefail

usage="usage: $0 [--from BUILD_DIR] [--out DIR] [--sign FILE.pfx [--timestamp URL]]"
build="" out=dist signing=()
while (($#)); do
  (($# >= 2)) || { echo "$usage" >&2; exit 2; }
  case $1 in
    --from) build=$2 ;;
    --out) out=$2 ;;
    # Taken from where the caller stands; the other paths are the source tree's.
    --sign) [ -f "$2" ] || { echo "no certificate file $2" >&2; exit 2; }; signing+=(--sign "$(readlink -f "$2")") ;;
    --timestamp) signing+=(--timestamp "$2") ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
cd "$(dirname "$0")/.."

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
  --epoch "${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}" --out "$out" "${signing[@]}"
deb=$(bash packaging/make_deb.sh --from "$build" --out "$out")
sha256sum "$deb"
