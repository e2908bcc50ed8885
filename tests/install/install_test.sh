#!/usr/bin/env bash
# The dock as `cmake --install` leaves it: into a temporary DESTDIR and prefix, every file in
# place, the desktop entry valid, the manual page clean and complete, the options answered,
# and the installed binary drawing the dock on headless with the build and source trees
# hidden from it.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/installed_dock.sh"
begin "$@"
prefix=/opt/pellamor-test
DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
root=$work/root$prefix
[ ! -e "$prefix" ] || fail "$prefix exists: DESTDIR was not honoured"

for f in bin/pellamor share/applications/pellamor.desktop share/man/man1/pellamor.1 \
  share/doc/pellamor/README.md share/doc/pellamor/pellamor.ini share/doc/pellamor/copyright \
  share/doc/pellamor/changelog.gz share/doc/pellamor/docs/dock.png; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
[ -x "$root/bin/pellamor" ] || fail "bin/pellamor is not executable"
check_icons "$root/share/icons/hicolor"

desktop-file-validate "$root/share/applications/pellamor.desktop" ||
  fail "desktop-file-validate refuses the entry"
# Docks and task lists match the running window to its entry by WM_CLASS's class.
grep -qx 'StartupWMClass=Pellamor' "$root/share/applications/pellamor.desktop" ||
  fail "the entry does not name the dock's window class Pellamor"
check_manual_page "$root/share/man/man1/pellamor.1" "$root/bin/pellamor" "$version" "$prefix"
for name in $(settings_of "$root/bin/pellamor"); do
  grep -q "^| \`$name\` |" "$source/README.md" || fail "README's settings table lacks $name"
done

check_options "$root/bin/pellamor" "$version"
check_hidden_run "$root/bin/pellamor" "$root/share/doc/pellamor/pellamor.ini" "$build/src/pellamor/pellamor" "$work" "$build" "$source"
echo "install: all checks passed"
