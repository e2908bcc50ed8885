#!/usr/bin/env bash
# The Debian package, made by cpack from this build: its control fields, its contents,
# lintian's verdict, and the binary extracted from it drawing the dock on headless with the
# build and source trees hidden.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/installed_dock.sh"
begin "$@"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$work/out/pellamor_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pellamor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long part"
# dpkg-shlibdeps names the libraries the binary links, with versions, and the package those
# the program opens at their first call (FreeType, fontconfig, libpng, Wayland's); libxcb,
# which the window walk asks directly (libX11-xcb itself is linked in from its archive), has
# none.
depends=$(field Depends)
for lib in libc6 libx11-6 libfreetype6 libfontconfig1 libpng16-16 libwayland-client0 \
  libwayland-cursor0 libxkbcommon0; do
  [[ "$depends" == *"$lib (>="* ]] || fail "Depends lacks $lib: $depends"
done
grep -qE '(^|, )libxcb1( |,|$)' <<<"$depends" || fail "Depends lacks libxcb1: $depends"
# librsvg is opened with dlopen, which dpkg-shlibdeps cannot see.
[[ "$(field Recommends)" == *librsvg2-2* ]] || fail "Recommends lacks librsvg2-2: $(field Recommends)"
[[ "$depends" != *librsvg* ]] || fail "Depends names librsvg, which is optional: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/pellamor /usr/share/applications/pellamor.desktop \
  /usr/share/man/man1/pellamor.1.gz /usr/share/doc/pellamor/copyright \
  /usr/share/doc/pellamor/changelog.gz /usr/share/doc/pellamor/README.md \
  /usr/share/doc/pellamor/pellamor.ini; do
  grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done
for size in 16 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/pellamor.png" "$work/contents" ||
    fail "the package lacks the ${size}x${size} icon"
done
if grep -qv '^/usr/\|^/$' "$work/contents"; then
  fail "the package installs outside /usr: $(grep -v '^/usr/' "$work/contents")"
fi

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(cat "$work/lintian.log")"
cat "$work/lintian.log"

dpkg -x "$deb" "$work/root"
root=$work/root/usr
check_icons "$root/share/icons/hicolor"
desktop-file-validate "$root/share/applications/pellamor.desktop" ||
  fail "desktop-file-validate refuses the packaged entry"
check_manual_page "$root/share/man/man1/pellamor.1.gz" "$root/bin/pellamor" "$version" /usr
check_options "$root/bin/pellamor" "$version"
check_hidden_run "$root/bin/pellamor" "$root/share/doc/pellamor/pellamor.ini" "$build/src/pellamor/pellamor" "$work" "$build" "$source"
echo "package: all checks passed"
