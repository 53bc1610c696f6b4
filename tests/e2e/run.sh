#!/usr/bin/env bash
# Runs one end-to-end test script against the desktop program under a virtual
# X server and a private D-Bus session with the accessibility bus.
#   run.sh PATH/TO/duplicate-finder test_x.py
set -euo pipefail
export BRX_DESKTOP="$1"
script="$(cd "$(dirname "$0")" && pwd)/$2"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- /usr/bin/python3 "$script"
