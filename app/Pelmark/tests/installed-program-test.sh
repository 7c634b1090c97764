#!/usr/bin/env bash
# The desktop entry is valid, and `cmake --install` into a staging folder (DESTDIR) places the
# program, its desktop entry and its icon where the desktop looks, and the session bus's service
# file that starts it; the installed program, started
# through the link the shell finds, reads a page on its own (its modules and resources came along)
# and the test programs did not come along; the help book came with it.
#   installed-program-test.sh BUILD_DIR DESKTOP_FILE PAGE_IMAGE
set -euo pipefail
build=$1 desktop=$2 page=$3
fail() { echo "FAILED: $*" >&2; exit 1; }

desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qx 'Exec=Pelmark %F' "$desktop" || fail "the entry does not hand the program its files"
for type in image/png image/jpeg image/tiff application/pdf; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the entry does not offer $type"
done

stage=$(mktemp -d "${TMPDIR:-/tmp}/pelmark-install.$$.XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage/root cmake --install "$build" --prefix /usr >"$stage/install.log" || { cat "$stage/install.log" >&2; fail "install"; }
prefix=$stage/root/usr
for file in share/applications/com.zarvo.Pelmark.desktop share/icons/hicolor/scalable/apps/com.zarvo.Pelmark.svg \
  lib/pelmark/Pelmark lib/pelmark/PelmExec lib/pelmark/libEngine.so lib/pelmark/libCocoaGtk.so; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -L "$prefix/bin/Pelmark" ] && [ -x "$prefix/bin/Pelmark" ] || fail "bin/Pelmark is no link to the program"
# The session bus starts the installed program for a script's first call.
service=$prefix/share/dbus-1/services/com.zarvo.Pelmark.service
[ -f "$service" ] || fail "the session bus's service file was not installed"
[ "$(sed -n 1p "$service")" = "[D-BUS Service]" ] || fail "the service file has no [D-BUS Service] group"
grep -qx 'Name=com.zarvo.Pelmark' "$service" || fail "the service file does not name com.zarvo.Pelmark"
grep -qx 'Exec=/usr/bin/Pelmark -Automation' "$service" || fail "the service file does not start the installed program: $(grep Exec "$service")"
desktop-file-validate "$prefix/share/applications/com.zarvo.Pelmark.desktop" || fail "the installed entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/com.zarvo.Pelmark.desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the entry's icon $icon is not in hicolor"
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the icon is no well-formed SVG"
# The help book beside the program's resources: every page its contents name, the languages page
# with the anchor the languages pane's help opens.
help=$prefix/lib/pelmark/Resources/Help/PelmarkHelp
[ -f "$help/index.html" ] || fail "the help book was not installed"
for named in $(grep -o 'href="[^"#]*' "$help/index.html" | cut -d'"' -f2) help.css; do
  [ -f "$help/$named" ] || fail "the help page $named was not installed"
done
for named in open scan read correct languages export; do
  grep -q "href=\"$named.html" "$help/index.html" || fail "the help's contents do not name $named.html"
done
grep -q 'id="DocumentLanguages"' "$help/languages.html" || fail "the languages help page has no anchor DocumentLanguages"
left=$(find "$prefix" \( -name '*Tests' -o -name '*Benchmark' -o -name '*Probe' -o -name 'libTestModule*' \) | head -3)
[ -z "$left" ] || fail "test programs were installed: $left"

# The installed program away from the build tree: a fresh home, no display.
mkdir -p "$stage/home" "$stage/out"
cp "$page" "$stage/page.png"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$stage/home" XDG_CONFIG_HOME="$stage/home/.config" \
  XDG_DATA_HOME="$stage/home/.local/share" XDG_CACHE_HOME="$stage/home/.cache" \
  "$prefix/bin/Pelmark" -file "$stage/page.png" -lang English -out "$stage/out/page.txt" >"$stage/run.log" 2>&1 ||
  { cat "$stage/run.log" >&2; fail "the installed program did not read the page"; }
[ -s "$stage/out/page.txt" ] || fail "the installed program wrote no text"
grep -qi '[a-z]\{4\}' "$stage/out/page.txt" || fail "the text holds no words"
echo "installed and read: $(wc -w <"$stage/out/page.txt") words"
