#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ ccache pkg-config googletest libgtest-dev libbenchmark-dev uuid-dev
  libxerces-c-dev libcairo2-dev libfontconfig-dev libfreetype-dev
  libpango1.0-dev fonts-dejavu-core libtiff-dev
  libleptonica-dev libpng-dev libdeflate-dev mold time
  libpoppler-cpp-dev qpdf
  libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-osd libzint-dev fonts-dejavu-extra
  libzbar-dev libhunspell-dev hunspell-en-us)
# The office and e-book exporters (libzip) and the outside readers their tests check files with.
PACKAGES+=(libzip-dev unzip libxml2-utils epubcheck poppler-utils
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui)
# PDF pages drawn by Poppler's core renderer, which stops on a time bound or a cancel.
PACKAGES+=(libpoppler-private-dev)
# The PDF exporter's second step (libqpdf, lcms2's sRGB profile) and the DjVu utilities.
PACKAGES+=(libqpdf-dev liblcms2-dev djvulibre-bin)
# The display backend (GTK 4) and what its tests drive and capture the X server with.
PACKAGES+=(libgtk-4-dev xvfb xauth xdotool imagemagick libxfixes-dev)
# The window manager of the display tests whose focus is a window manager's (-w), and xprop, which
# tells when it has taken the screen.
PACKAGES+=(openbox x11-utils)
# The window benchmark presses keys through XTest.
PACKAGES+=(libxtst-dev)
# The send-to library: GIO's default applications, xdg-email and the MIME database.
PACKAGES+=(libglib2.0-dev xdg-utils shared-mime-info)
# The HTTP client of the web services (libcurl) and the certificate tool of its tests.
PACKAGES+=(libcurl4-openssl-dev openssl)
# The fuzz preset's compiler and its sanitizer and libFuzzer runtimes.
PACKAGES+=(clang libclang-rt-14-dev)
# The credential store (Secret Service) and the private session bus and keyring its tests start.
PACKAGES+=(libsecret-1-dev dbus-daemon gnome-keyring)
# The scripting commands on the session bus (GDBus) and the gdbus tool their tests call them with;
# Python's GIO, which the README's script (run by the scripting tests) calls them through.
PACKAGES+=(libglib2.0-bin python3-gi)
# The letters, punctuation and digits of each language (ICU's locale data).
PACKAGES+=(libicu-dev)
# Scanners through SANE (its "test" backend serves the tests).
PACKAGES+=(libsane-dev)
# The desktop entry's check (desktop-file-validate).
PACKAGES+=(desktop-file-utils)
# Cameras through libgphoto2.
PACKAGES+=(libgphoto2-dev libjpeg-dev)
# A second hunspell dictionary, so that the editor's spelling is checked in two languages.
PACKAGES+=(hunspell-de-de)
# The other program on the clipboard in the editor's display tests.
PACKAGES+=(xclip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
