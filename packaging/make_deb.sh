#!/usr/bin/env bash
# Makes the Debian package of zarnekstyle from a build (scripts/package.sh calls it):
#
#   packaging/make_deb.sh --from BUILD --out DIR     prints the path of DIR/zarnekstyle_<version>_<arch>.deb
#
# The files are the build's install (the program stripped, its xscreensaver settings, the manual
# page, the desktop entry) with the documents Debian asks for; dpkg's own tools do the rest:
# dpkg-shlibdeps finds the dependencies, dpkg-gencontrol writes the control file from
# debian/control and debian/changelog, dpkg-deb builds the archive. Every run from one source tree
# gives the same bytes: times from the changelog's newest entry (SOURCE_DATE_EPOCH, as
# dpkg-buildpackage takes it; no git needed), owners root, modes set here. debian/rules makes the
# same package with dpkg-buildpackage.
set -euo pipefail

usage="usage: $0 --from BUILD_DIR --out DIR"
build="" out=""
while (($#)); do
  (($# >= 2)) || { echo "$usage" >&2; exit 2; }
  case $1 in
    --from) build=$(readlink -f "$2") ;;
    --out) mkdir -p "$2"; out=$(readlink -f "$2") ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$build" ] && [ -n "$out" ] || { echo "$usage" >&2; exit 2; }
cd "$(dirname "$0")/.."
source=$PWD

# The changelog names the package's version; its upstream part must be project()'s.
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
project=$(sed -n 's/^project(ZarnekStyle VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ "${version%-*}" = "$project" ] ||
  { echo "debian/changelog's version $version is not project()'s $project: add a changelog entry" >&2; exit 1; }
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg's tools read debian/ in the folder they run in and write their notes there.
mkdir "$work/debian"
cp debian/control debian/changelog "$work/debian/"
stage=$work/debian/zarnekstyle

DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >/dev/null
doc=$stage/usr/share/doc/zarnekstyle
mkdir -p "$doc"
cp debian/copyright "$doc/copyright"
gzip -9n <debian/changelog >"$doc/changelog.Debian.gz"
gzip -9n "$stage/usr/share/man/man6/zarnekstyle.6"
install -D -m 0644 debian/zarnekstyle.lintian-overrides "$stage/usr/share/lintian/overrides/zarnekstyle"

# Whatever the umask and the build left: folders and the program 0755, every other file 0644.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/libexec/xscreensaver/zarnekstyle"

cd "$work"
mkdir -m 0755 "$stage/DEBIAN"
dpkg-shlibdeps -Tdebian/zarnekstyle.substvars "$stage/usr/libexec/xscreensaver/zarnekstyle"
# What debhelper would add: nothing for this package.
echo "misc:Depends=" >>debian/zarnekstyle.substvars
dpkg-gencontrol -pzarnekstyle -Tdebian/zarnekstyle.substvars -P"$stage"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

deb=$out/zarnekstyle_${version}_${arch}.deb
dpkg-deb --root-owner-group --build "$stage" "$deb" >/dev/null
cd "$source"
echo "$deb"
