#!/bin/sh
# Installs a staged firmware update, then starts the program in the background.
set -e

ROOT="${PELORIN_ROOT:-}"

log() {
    echo "[$(date +%H:%M:%S)] $*"
}

file_size() {
    wc -c < "$1" 2>/dev/null | tr -d ' ' || echo 0
}

file_md5() {
    md5sum "$1" 2>/dev/null | cut -d ' ' -f 1
}

# Copies every regular file below <source_dir> to the same place below
# <target_dir>, each through a temporary file renamed over the old one.
atomic_sync_files() (
    if [ "$#" -ne 2 ]; then
        echo "atomic_sync_files: Usage: atomic_sync_files <source_dir> <target_dir>" >&2
        exit 1
    fi
    SOURCE_DIR=$1
    TARGET_DIR=$2
    if [ ! -d "$SOURCE_DIR" ]; then
        echo "atomic_sync_files: Source directory not found: $SOURCE_DIR" >&2
        exit 0
    fi

    mkdir -p "$ROOT/tmp"
    WORK_DIR=$(mktemp -d "$ROOT/tmp/atomic_sync_$$.XXXXXX")
    JOURNAL="$WORK_DIR/journal"
    trap 'rm -rf "$WORK_DIR"' EXIT
    trap 'rm -rf "$WORK_DIR"; exit 130' INT TERM

    log "Starting sync: $SOURCE_DIR -> $TARGET_DIR"
    mkdir -p "$TARGET_DIR"

    if [ -f "$JOURNAL" ]; then
        while IFS= read -r line; do
            case "$line" in
                START\|*) rm -f "${line#START|}".tmp* ;;
            esac
        done < "$JOURNAL"
    fi

    total=$(find "$SOURCE_DIR" -type f | wc -l | tr -d ' ')
    log "Processing $total files"
    if [ "$total" -eq 0 ]; then
        log "No files found in source directory"
        exit 0
    fi

    find "$SOURCE_DIR" -type f > "$WORK_DIR/filelist"
    updated=0
    skipped=0
    failed=0
    while IFS= read -r src; do
        rel=${src#"$SOURCE_DIR"}
        [ "$rel" != "$src" ] || continue
        rel=${rel#/}
        [ -n "$rel" ] || continue
        dst="$TARGET_DIR/$rel"
        case "$dst" in
            //*) dst=${dst#/} ;;
        esac
        mkdir -p "$(dirname "$dst")"

        need=0
        if [ ! -e "$dst" ]; then
            need=1
        elif [ "$(file_size "$src")" != "$(file_size "$dst")" ]; then
            need=1
        elif [ "$(file_md5 "$src")" != "$(file_md5 "$dst")" ]; then
            need=1
        fi
        if [ "$need" -eq 0 ]; then
            log "SKIPPED: $dst (unchanged)"
            skipped=$((skipped + 1))
            continue
        fi

        echo "START|$dst" >> "$JOURNAL"
        tmp="$dst.tmp$$"
        if cp "$src" "$tmp" 2>/dev/null && sync && mv -f "$tmp" "$dst"; then
            echo "DONE|$dst" >> "$JOURNAL"
            log "UPDATED: $dst"
            updated=$((updated + 1))
        else
            rm -f "$tmp"
            log "FAILED: $dst"
            failed=$((failed + 1))
        fi
    done < "$WORK_DIR/filelist"

    rm -f "$WORK_DIR/filelist" "$JOURNAL"
    sync
    log "Sync completed: $updated updated, $skipped skipped, $failed failed (total: $total)"
    [ "$failed" -eq 0 ]
)

trap 'echo "Script interrupted" >&2; exit 130' INT TERM
echo "Starting application update process..."

# The upgrader writes the marker only after a package was unpacked whole and
# its upgrade script succeeded; without it the extract folder is never
# installed. It is removed once every file was synced.
STAGED="$ROOT/dev/tmp/staged"
install_staged() {
    [ -f "$STAGED" ] || return 0
    atomic_sync_files "$ROOT/dev/tmp/extract/ota/" "$ROOT/" || return 1
    rm -f "$STAGED"
}

# An interrupt while files are being copied fails the run: a half-synced
# program is never started.
trap 'exit 130' INT TERM
if install_staged; then
    trap 'echo "Script interrupted" >&2; exit 130' INT TERM
    echo "Application update process completed"
    echo "Starting pelorin..."
    cd "$(dirname "$(readlink -f "$0")")"
    ./pelorin -qws &
    exit 0
fi
echo "Update failed" >&2
echo "Application update process failed"
exit 1
