#!/bin/sh
# Keeps the program running: looks for it every 4 s and starts it when gone.

SERVICE_NAME="pelorin"
APP_DIR="${PELORIN_ROOT:-}/root/"
START_CMD="./start_pelorin.sh"

check_and_restart() {
    sleep 1
    while true; do
        if pidof "$SERVICE_NAME" >/dev/null 2>&1; then
            sleep 1
        else
            echo "$SERVICE_NAME stopped"
            (cd "$APP_DIR" && $START_CMD)
        fi
        sleep 3
    done
}

check_and_restart
