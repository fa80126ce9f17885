#!/bin/sh
# tbrx with no arguments opens the wizard as a real window titled "Tabrix": started on a
# virtual X server (xvfb-run), the window must be mapped within 30 seconds.
#   window_under_xvfb.sh TBRX
set -eu
tbrx=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    "$1" &
    pid=$!
    i=0
    while [ $i -lt 300 ]; do
        if xwininfo -name Tabrix 2>/dev/null | grep -q "Map State: IsViewable"; then
            xwininfo -name Tabrix | grep -E "Absolute|Width|Height"
            kill "$pid"
            wait "$pid" || true
            exit 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "tbrx ended without a window" >&2
            exit 1
        fi
        sleep 0.1
        i=$((i + 1))
    done
    echo "no window titled Tabrix" >&2
    kill "$pid"
    exit 1
' sh "$tbrx"
