#!/usr/bin/env bash
# Unpacks the release package, signed with a throw-away certificate, into a fresh folder whose
# path holds spaces and letters beyond ASCII, and runs the driver's UnpackedPackage tests under
# Wine on the signed ZarnekStyle.scr found there.
#
#   wine_package.sh WINE_STATE_DIR BUILD_DIR
set -euo pipefail
state=$1
build=$(readlink -f "$2")
cd "$(dirname "$0")/../.."

out="$build/package-wine"
rm -rf "$out"
password=$(tests/release/make_test_certificate.sh "$out/certificate")
ZARNEK_SIGN_PASSWORD=$password scripts/package.sh --from "$build" --out "$out" \
  --sign "$out/certificate/certificate.pfx" >/dev/null
folder="$out/Zarnek Style テスト Ünïcode"
mkdir "$folder"
unzip -q "$out"/ZarnekStyle-*-win64.zip -d "$folder"
# Wine reads the environment in the locale's character set: the path must arrive as UTF-8.
LC_ALL=C.UTF-8 ZARNEK_SCR_FILE="$folder/ZarnekStyle.scr" \
  tests/windows/wine-session.sh "$state" run "$build/windows/wintests.exe" --gtest_filter='UnpackedPackage.*'
