#!/usr/bin/env bash
# Runs one display test program on an X server of its own, so that display tests can run side by
# side: a private Xvfb on a display number the server picks itself (-displayfd, no race between
# tests choosing numbers), no session bus (a test that needs one starts its own), and a home (with
# the settings, data, cache and state folders inside it), runtime and temporary folder of the run's
# own, removed afterwards.
#
#   display-test.sh [-s WIDTHxHEIGHTxDEPTH] [-w] [--] PROGRAM [ARGUMENTS...]
#
# With -w a window manager (openbox) runs on the server before the program starts, as on a
# desktop: it gives the focus to the window clicked or shown and frames the windows.
#
# The program runs with DISPLAY set, WAYLAND_DISPLAY unset, GDK_BACKEND=x11 and GSK_RENDERER=cairo,
# and its status is the script's. No program the test started may outlive it: one still running
# some seconds after the test ended (an opener of the desktop, a daemon) is named, ended, and fails
# the run. PELM_DISPLAY_TEST_KEEP=1 keeps the run's folder (its path is printed) for looking at
# what a failed run left.
set -euo pipefail
screen="1280x1024x24"
manager=0
while [ $# -gt 0 ]; do
  case "$1" in
    -s) screen="$2"; shift 2 ;;
    -w) manager=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s WIDTHxHEIGHTxDEPTH] [-w] [--] PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi

run="$(mktemp -d "${TMPDIR:-/tmp}/pelm-display.XXXXXX")"
server=""
wm=""
cleanup() {
  if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
  fi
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
# The window manager, with the run's home (its settings are openbox's own defaults), started
# before the run's mark like the server: it is the display's, not the test's. The test begins once
# it has taken the screen (it names itself on the root window).
if [ "$manager" = "1" ]; then
  openbox --sm-disable >"$run/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    if ! kill -0 "$wm" 2>/dev/null; then
      echo "display-test.sh: openbox did not start:" >&2
      cat "$run/openbox.log" >&2
      if ! kill -0 "$server" 2>/dev/null; then
        echo "display-test.sh: the X server $DISPLAY has ended:" >&2
        cat "$run/xvfb.log" >&2
      fi
      exit 1
    fi
    sleep 0.1
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "display-test.sh: openbox did not take the screen within 60 s" >&2
    exit 1
  fi
fi
# Every program the test starts inherits the run's mark, even one that leaves the test's process
# group or session; the server, started before, does not carry it.
export PELM_DISPLAY_TEST_RUN="$run"
outliving() {
  local file id
  # The list of processes is taken before grep starts: grep does not find itself.
  for file in $(grep -lzxF "PELM_DISPLAY_TEST_RUN=$run" /proc/[0-9]*/environ 2>/dev/null); do
    id="${file#/proc/}"
    id="${id%/environ}"
    [ "$id" = "$$" ] || echo "$id"
  done
}
# What a test hands to the desktop (a file opened after it was written, a mail) reaches no desktop
# application: stand-ins for the desktop's openers, first on the path, note it in opened.txt of the
# run's folder. (The test processes of the window tests put stand-ins of their own before these.)
mkdir -m 0700 "$run/bin"
for opener in xdg-open xdg-email; do
  printf '#!/bin/sh\nprintf "%%s %%s\\n" "%s" "$*" >>"%s/opened.txt"\n' "$opener" "$run" >"$run/bin/$opener"
  chmod 0755 "$run/bin/$opener"
done
export PATH="$run/bin:$PATH"
status=0
"$@" || status=$?
# What the test started may take a moment to end after it (a program reaped in the background).
left=""
for _ in $(seq 1 20); do
  left="$(outliving)"
  [ -z "$left" ] && break
  sleep 0.5
done
if [ -n "$left" ]; then
  echo "display-test.sh: programs of the test outlived it:" >&2
  for id in $left; do
    echo "  $id: $(tr '\0' ' ' <"/proc/$id/cmdline" 2>/dev/null)" >&2
  done
  # shellcheck disable=SC2086
  kill -TERM $left 2>/dev/null || true
  sleep 2
  left="$(outliving)"
  # shellcheck disable=SC2086
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
