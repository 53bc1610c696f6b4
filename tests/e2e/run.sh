#!/usr/bin/env bash
# Runs one end-to-end test script against the desktop program under a virtual
# X server and a private D-Bus session with the accessibility bus.
#   run.sh PATH/TO/duplicate-finder test_x.py
set -euo pipefail
export BRX_DESKTOP="$1"
script="$(cd "$(dirname "$0")" && pwd)/$2"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
# Debian's python3 has pyatspi; a python3 earlier on PATH may not.
# The X server may still be setting up its socket when xvfb-run starts us: wait for it.
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
  for i in $(seq 50); do [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
  exec dbus-run-session -- /usr/bin/python3 "$0"' "$script"
