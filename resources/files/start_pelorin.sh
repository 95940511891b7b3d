#!/bin/sh
# Installs a staged firmware update and a downloaded program, then starts the
# program in the background.
#
# Both installs survive a power cut at any point: the staged tree is installed
# whole or not at all (see atomic_sync_files), and the program is replaced by
# one rename. Everything they keep lies beside this script, on the same
# storage as the files they install.
set -e

ROOT="${PELORIN_ROOT:-}"
APP_DIR=$(dirname "$(readlink -f "$0")")

# The upgrader unpacks a package to $STAGING/tree and writes the marker only
# once the tree is complete, its upgrade script succeeded and all of it was
# synced; without the marker the tree is never installed.
STAGING="$APP_DIR/update"
STAGED="$STAGING/staged"
# The install journal and its file list, kept apart from the staging so that a
# lost staging can still be completed or undone.
JOURNAL_DIR="$APP_DIR/update-journal"
JOURNAL="$JOURNAL_DIR/journal"
FILELIST="$JOURNAL_DIR/files"
# New content waits beside each file it replaces under this ending.
NEW=".pelorin-new"

log() {
    echo "[$(date +%H:%M:%S)] $*"
}

file_size() {
    wc -c < "$1" 2>/dev/null | tr -d ' ' || echo 0
}

file_md5() {
    md5sum "$1" 2>/dev/null | cut -d ' ' -f 1
}

# Journal lines:
#   DIR|<folder>   a folder the install creates
#   FILE|<file>    a file whose new content goes to <file>$NEW first
#   COMMIT         every new content is complete and synced
# Without COMMIT an install is undone; with it, it is completed.

# Moves every new content over its file; the journal stays until all moved.
apply_journal() {
    applied=0
    while IFS= read -r line; do
        case "$line" in
            FILE\|*)
                dst=${line#FILE|}
                if [ -e "$dst$NEW" ] || [ -L "$dst$NEW" ]; then
                    if ! mv -f "$dst$NEW" "$dst"; then
                        log "FAILED: $dst"
                        return 1
                    fi
                    log "UPDATED: $dst"
                fi
                applied=$((applied + 1))
                ;;
        esac
    done < "$JOURNAL"
    sync
    rm -f "$JOURNAL" "$FILELIST"
    sync
}

# Removes every new content and every folder the install made.
undo_journal() {
    while IFS= read -r line; do
        case "$line" in
            FILE\|*) rm -f "${line#FILE|}$NEW" ;;
        esac
    done < "$JOURNAL"
    # Deepest folders first.
    { grep '^DIR|' "$JOURNAL" || true; } | sort -r | while IFS= read -r line; do
        rmdir "${line#DIR|}" 2>/dev/null || true
    done
    sync
    rm -f "$JOURNAL" "$FILELIST"
    sync
}

# An install cut short by a power loss or a kill.
finish_journal() {
    [ -f "$JOURNAL" ] || return 0
    if grep -qx COMMIT "$JOURNAL"; then
        log "Completing an interrupted install"
        apply_journal
    else
        log "Undoing an interrupted install"
        undo_journal
    fi
}

# Copies every regular file below <source_dir> to the same place below
# <target_dir>, all or none: the plan is journalled and synced, the new
# contents are written beside their files and synced, COMMIT is journalled
# and synced, and only then is each moved over its file.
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
    # A stop leaves the journal for the next start.
    trap 'exit 130' INT TERM

    log "Starting sync: $SOURCE_DIR -> $TARGET_DIR"
    mkdir -p "$TARGET_DIR" "$JOURNAL_DIR" || exit 1
    finish_journal || exit 1
    target=${TARGET_DIR%/}

    total=$(find "$SOURCE_DIR" -type f | wc -l | tr -d ' ')
    log "Processing $total files"
    if [ "$total" -eq 0 ]; then
        log "No files found in source directory"
        exit 0
    fi

    # Plan.
    find "$SOURCE_DIR" -type f > "$FILELIST" || exit 1
    : > "$JOURNAL" || exit 1
    skipped=0
    failed=0
    while IFS= read -r src; do
        rel=${src#"$SOURCE_DIR"}
        [ "$rel" != "$src" ] || continue
        rel=${rel#/}
        [ -n "$rel" ] || continue
        dst="$target/$rel"
        if [ -d "$dst" ] && [ ! -L "$dst" ]; then
            log "FAILED: $dst"
            failed=$((failed + 1))
            continue
        fi
        if [ -e "$dst" ] && [ "$(file_size "$src")" = "$(file_size "$dst")" ] \
            && [ "$(file_md5 "$src")" = "$(file_md5 "$dst")" ]; then
            log "SKIPPED: $dst (unchanged)"
            skipped=$((skipped + 1))
            continue
        fi
        # Folders to create, outermost first.
        missing=
        dir=$(dirname "$dst")
        while [ ! -e "$dir" ] && [ ! -L "$dir" ]; do
            missing="$dir
$missing"
            dir=$(dirname "$dir")
        done
        { printf '%s' "$missing" | while IFS= read -r dir; do
            [ -z "$dir" ] || echo "DIR|$dir"
        done && echo "FILE|$dst"; } >> "$JOURNAL" || { failed=$((failed + 1)); break; }
    done < "$FILELIST"
    sync

    # New contents beside their files.
    if [ "$failed" -eq 0 ]; then
        while IFS= read -r line; do
            case "$line" in
                DIR\|*)
                    dir=${line#DIR|}
                    if [ ! -d "$dir" ] && ! mkdir "$dir" 2>/dev/null; then
                        log "FAILED: $dir"
                        failed=$((failed + 1))
                        break
                    fi
                    ;;
                FILE\|*)
                    dst=${line#FILE|}
                    rm -f "$dst$NEW"
                    if ! cp "$SOURCE_DIR/${dst#"$target/"}" "$dst$NEW" 2>/dev/null; then
                        log "FAILED: $dst"
                        failed=$((failed + 1))
                        break
                    fi
                    ;;
            esac
        done < "$JOURNAL"
    fi
    if [ "$failed" -ne 0 ]; then
        undo_journal
        log "Sync completed: 0 updated, $skipped skipped, $failed failed (total: $total)"
        exit 1
    fi
    sync
    if ! echo COMMIT >> "$JOURNAL"; then
        undo_journal
        exit 1
    fi
    sync

    apply_journal || exit 1
    log "Sync completed: $applied updated, $skipped skipped, 0 failed (total: $total)"
)

install_staged() {
    if [ -f "$JOURNAL" ]; then
        mkdir -p "$JOURNAL_DIR"
        finish_journal || return 1
    fi
    [ -f "$STAGED" ] || return 0
    atomic_sync_files "$STAGING/tree/ota/" "$ROOT/" || return 1
    rm -f "$STAGED"
    sync
}

# A program fetched by the system switch replaces the program in one rename;
# the one it replaces stays as "pelorin.old" (renamed back to "pelorin.new",
# it is installed again at the next start).
install_program() {
    [ -f "$APP_DIR/pelorin.new" ] && [ ! -L "$APP_DIR/pelorin.new" ] || return 0
    log "Installing pelorin.new"
    # Until the last rename the program is the old one, so a cut before it
    # only means doing this again.
    if [ -f "$APP_DIR/pelorin" ]; then
        rm -f "$APP_DIR/pelorin.old"
        ln "$APP_DIR/pelorin" "$APP_DIR/pelorin.old" 2>/dev/null \
            || cp -p "$APP_DIR/pelorin" "$APP_DIR/pelorin.old" || return 1
    fi
    chmod u+x "$APP_DIR/pelorin.new" || return 1
    sync
    mv -f "$APP_DIR/pelorin.new" "$APP_DIR/pelorin" || return 1
    sync
}

trap 'echo "Script interrupted" >&2; exit 130' INT TERM
echo "Starting application update process..."

# A stop while files are being installed fails the run: the program is not
# started, and the next start completes or undoes the install.
trap 'exit 130' INT TERM
if install_staged && install_program; then
    trap 'echo "Script interrupted" >&2; exit 130' INT TERM
    echo "Application update process completed"
    echo "Starting pelorin..."
    cd "$APP_DIR"
    ./pelorin -qws &
    exit 0
fi
echo "Update failed" >&2
echo "Application update process failed"
exit 1
