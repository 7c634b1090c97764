#!/usr/bin/env bash
# Runs one display test program on an X server of its own, so that display tests can run side by
# side: a private Xvfb on a display number the server picks itself (-displayfd, no race between
# tests choosing numbers), no session bus (a test that needs one starts its own), and a home (with
# the settings, data, cache and state folders inside it), runtime and temporary folder of the run's
# own, removed afterwards.
#
#   display-test.sh [-s WIDTHxHEIGHTxDEPTH] [--] PROGRAM [ARGUMENTS...]
#
# The program runs with DISPLAY set, WAYLAND_DISPLAY unset, GDK_BACKEND=x11 and GSK_RENDERER=cairo,
# and its status is the script's. PELM_DISPLAY_TEST_KEEP=1 keeps the run's folder (its path is
# printed) for looking at what a failed run left.
set -euo pipefail
screen="1280x1024x24"
while [ $# -gt 0 ]; do
  case "$1" in
    -s) screen="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s WIDTHxHEIGHTxDEPTH] [--] PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi

run="$(mktemp -d "${TMPDIR:-/tmp}/pelm-display.XXXXXX")"
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  if [ "${PELM_DISPLAY_TEST_KEEP:-}" = "1" ]; then
    echo "display-test.sh: the run's folder is $run" >&2
  else
    rm -rf "$run"
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkdir -m 0700 "$run/home" "$run/runtime" "$run/tmp"

# The server writes its display number to the pipe once it accepts connections.
mkfifo "$run/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
server=$!
number=""
if ! read -r -t 120 number <"$run/display" || [ -z "$number" ]; then
  echo "display-test.sh: Xvfb did not start:" >&2
  cat "$run/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$number"
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11 GSK_RENDERER=cairo
# The settings, data, cache and state folders default to their places inside the private home.
export HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" TMPDIR="$run/tmp"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# The toolkit's own settings stay in memory: without a session bus the desktop's settings store
# (dconf) cannot be reached, and each write would only add a warning.
export GSETTINGS_BACKEND=memory
# No accessibility bus: it would be a second bus the program waits for.
export NO_AT_BRIDGE=1 GTK_A11Y=none
# The desktop's session bus is not this run's: the program gets none, as on a machine without a
# desktop, and tests that talk over a bus start a private one.
unset DBUS_SESSION_BUS_ADDRESS
status=0
"$@" || status=$?
exit "$status"
