#!/usr/bin/env bash
# install_test.sh BUILD CMAKE CPACK SOURCE
#
# Builds the Debian package from BUILD with cpack into a temporary folder,
# checks what it holds and what it depends on, unpacks it into a staging root
# and runs the installed commands from there, the launcher's Exec line
# included. A second install into another prefix checks that the tree does
# not depend on where it is put. Nothing is written outside the temporary
# folder. Exit 77 (skipped) where the Debian tools are missing.
set -euo pipefail

build=$(realpath "$1") cmake=$2 cpack=$3 source=$(realpath "$4")

for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelora-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The package. ------------------------------------------------------------
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
shopt -s nullglob
debs=("$scratch"/package/pelora_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one pelora_*.deb, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expect_path() { grep -qxF -- "$1" <<<"$contents" || fail "the package lacks $1"; }
for f in pelora pelora-exif corvel-replay libtessel.so liblumora.so libkestra.so libcorvel.so \
         libPeloraENU.so libPeloraJPN.so libkes3Enu.so libkes3Jpn.so; do
  expect_path "/usr/lib/pelora/$f"
done
for f in help/ENU/contents.html help/JPN/contents.html; do
  expect_path "/usr/share/pelora/$f"
done
expect_path /usr/share/doc/pelora/copyright
expect_path /usr/share/doc/pelora/changelog.gz
for f in pelora pelora-exif corvel-replay; do
  expect_path "/usr/share/man/man1/$f.1.gz"
done
expect_path /usr/share/applications/pelora.desktop
expect_path /usr/share/metainfo/com.halvane.pelora.metainfo.xml
expect_path /usr/share/icons/hicolor/scalable/apps/pelora.svg
for size in 16 22 24 32 48 64 128 256; do
  expect_path "/usr/share/icons/hicolor/${size}x${size}/apps/pelora.png"
done
# The commands are links into the private folder.
links=$(dpkg-deb --contents "$deb" | grep '^l' || true)
for f in pelora pelora-exif corvel-replay; do
  grep -q -- "\./usr/bin/$f -> \.\./lib/pelora/$f\$" <<<"$links" || fail "/usr/bin/$f is not a link to ../lib/pelora/$f"
done
outside=$(grep -v -e '^/usr/' -e '^/$' <<<"$contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

[ "$(dpkg-deb --field "$deb" Package)" = pelora ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$(grep -m1 '^project' "$source/CMakeLists.txt" | sed -E 's/.*VERSION ([0-9.]+).*/\1/')" ] ||
  fail "package version differs from the project's"
depends=$(dpkg-deb --field "$deb" Depends)
echo "depends: $depends"
# Each of these is linked by some file of the package: shlibdeps must have
# found it. The platform plugins are named by hand (Qt loads them).
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 \
               libturbojpeg0 libpng16-16 libgif7 libtiff6 libwebp7 libheif1 qt6-qpa-plugins; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] || fail "Depends lacks $package"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
for package in qt6-translations-l10n fonts-ipafont-gothic; do
  [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package"
done
# The deliverables depend on no package for each other.
if grep -qE '(^|, )(pelora|libtessel|libkestra)' <<<"$depends"; then
  fail "Depends names the package's own libraries"
fi

# Private libraries need no ldconfig: the package has no maintainer scripts.
for script in postinst postrm preinst prerm; do
  if dpkg-deb --info "$deb" "$script" >/dev/null 2>&1; then fail "the package has a $script script"; fi
done
maintainer=$(dpkg-deb --field "$deb" Maintainer)
[ "$maintainer" = "Pelora developers <maintainers@pelora.invalid>" ] || fail "Maintainer is '$maintainer'"
long_lines=$(dpkg-deb --field "$deb" Description | awk 'length > 79' || true)
[ -z "$long_lines" ] || fail "description lines of 80 columns or more: $long_lines"

# Debian's own checker: no error and no warning. Informational tags that stay
# are justified in packaging/lintian-notes.md.
lintian_log=$scratch/lintian.log
lintian --no-cfg --display-level '>=info' "$deb" >"$lintian_log" 2>&1 || true
grep -v '^running with root privileges' "$lintian_log" || true
if grep -qE '^[EW]: ' "$lintian_log"; then
  fail "lintian reports errors or warnings"
fi

# The unpacked tree. ------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/pelora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.halvane.pelora.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate"; }
for f in pelora pelora-exif corvel-replay; do
  page=$(gzip -dc "$root/usr/share/man/man1/$f.1.gz") || fail "man page of $f is not gzip"
  grep -q '^\.TH' <<<"$page" || fail "man page of $f is no roff page"
done

# Run from the staging root, with the build tree out of reach: settings,
# instance sockets and the working folder in the scratch folder.
export TESSEL_REGISTRY_DIR=$scratch/registry XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch/home
export LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
# The sanitizer build's HEIF decoder keeps tables it never frees.
export ASAN_OPTIONS=detect_leaks=0
unset LD_LIBRARY_PATH PELORA_BIN_DIR
mkdir -p "$TESSEL_REGISTRY_DIR" "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$scratch"

run_installed() { # prefix: runs the three commands installed under it
  local bin=$1/bin
  local version
  version=$("$bin/pelora" --version) || fail "$bin/pelora --version"
  [ "$version" = "pelora $(dpkg-deb --field "$deb" Version)" ] || fail "pelora --version printed '$version'"
  local output
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/pelora" --help) || fail "$bin/pelora --help without a display"
  grep -q '^Usage: pelora' <<<"$output" || fail "$bin/pelora --help printed no usage"
  [ -f "$1/share/pelora/help/ENU/contents.html" ] || fail "no help pages under $1/share/pelora/help"
  output=$("$bin/pelora-exif" --help) || fail "$bin/pelora-exif --help"
  grep -q '^usage: pelora-exif' <<<"$output" || fail "$bin/pelora-exif --help printed no usage"
  # The metadata library finds its text library in the installed folder.
  output=$("$bin/pelora-exif" "$source/samples/pictures/harbour-intel.jpg") || fail "$bin/pelora-exif on a picture"
  grep -q '^Tiff  0x010f  .' <<<"$output" || fail "$bin/pelora-exif lists no named Make entry"
  "$bin/corvel-replay" "$source/samples/strokes/shapes.txt" >/dev/null || fail "$bin/corvel-replay"
  output=$(readelf -d "$1/lib/pelora/pelora")
  if grep -qE 'NEEDED.*lib(tessel|lumora|kestra|corvel)\.so' <<<"$output"; then
    fail "pelora links a deliverable library"
  fi
}
run_installed "$root/usr"

# The launcher's command line, as the desktop runs it on a picture (with the
# program's screenshot option in front of the file, so that it exits).
exec_line=$(grep -m1 '^Exec=' "$root/usr/share/applications/pelora.desktop" | cut -d= -f2-)
[ "$exec_line" = "pelora %F" ] || fail "Exec line is '$exec_line'"
picture=$source/samples/pictures/meadow-motorola.jpg
# A file manager hands over every selected file.
command_line=${exec_line//%F/--screenshot $scratch/shot.png $picture $source/samples/pictures/harbour-intel.jpg}
# shellcheck disable=SC2086 # the Exec line is split into words as the desktop does
PATH=$root/usr/bin:$PATH $command_line >"$scratch/launch.log" 2>&1 || { cat "$scratch/launch.log" >&2; fail "launcher: $command_line"; }
[ -s "$scratch/shot.png" ] || fail "the launched viewer showed nothing"

# Another prefix: the tree is relocatable.
DESTDIR=$scratch/stage "$cmake" --install "$build" --prefix /opt/pelora >/dev/null || fail "cmake --install"
run_installed "$scratch/stage/opt/pelora"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed package and staging prefix work"
