#!/usr/bin/env bash
# hl-ceappmgr on a disk that fills up: strace fails one write of the process with ENOSPC, each
# write of a run in turn, for an install onto the device and for the registration in the
# desktop's machine file. After every run each settings file the command writes is whole:
# byte for byte as it was before, or as the same command leaves it when nothing fails, with no
# temporary file beside it. A run that fails exits non-zero and says why; one that exits 0 left
# every file as a run without the failure does.
#
#   full_disk.sh <program folder (hl-device, hl-ceappmgr, cedeviceinstall.ini)>
#
# Exit code 0 when every run held; 1 at the first one that did not, with its folder kept.
set -u
bin=$1
# LeakSanitizer cannot work under ptrace: in a sanitized build the traced programs keep every
# other check, but not the leak check at their exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
command -v strace >/dev/null || { echo "strace is missing: run scripts/install-deps.sh" >&2; exit 1; }
top=$(mktemp -d "${TMPDIR:-/tmp}/hourloom-full-disk-XXXXXX")
failed=""
trap '[ -z "$failed" ] && rm -rf "$top"' EXIT
scene=$top/scene

fail() {
    failed=yes
    echo "$1 (kept in $top)" >&2
    exit 1
}

use_scene() {
    export HOME=$scene/home XDG_CONFIG_HOME=$scene/home/.config
    export XDG_DATA_HOME=$scene/home/.local/share XDG_RUNTIME_DIR=$scene/runtime
    export QT_QPA_PLATFORM=offscreen
    unset HOURLOOM_DEVICE_ROOT
}

# The files a command may write, and what a run may leave of them.
watched() {
    echo "$scene/device/registry/HKLM.ini"
    echo "$scene/device/registry/HKCU.ini"
    echo "$scene/home/.config/Quillbrook/HourloomKQ-machine.ini"
    echo "$scene/home/.config/Quillbrook/HourloomKQ.ini"
}

keep_copies() { # <folder>
    mkdir -p "$1"
    local n=0
    for f in $(watched); do
        n=$((n + 1))
        if [ -e "$f" ]; then cp -p "$f" "$1/$n"; else : >"$1/$n.absent"; fi
    done
}

same_as() { # <file> <copies folder> <index>
    if [ -e "$2/$3.absent" ]; then [ ! -e "$1" ]; else cmp -s "$1" "$2/$3"; fi
}

strays() {
    find "$scene" \( -name '*.ini.??????' -o -name '*.hl-new' -o -name '*.hl-old' \) -print
}

# One command against the scene kept in $top/pristine: how many writes it makes, what it
# leaves without a failure, then the runs with each write failing in turn.
sweep() { # <name> <command...>
    local name=$1
    shift
    rm -rf "$scene" && cp -a "$top/pristine" "$scene" || fail "$name: the scene cannot be copied"
    keep_copies "$top/before"
    strace -f -qq -o "$top/writes" -e trace=write "$@" 2>"$top/err" ||
        fail "$name: fails with nothing injected: $(cat "$top/err")"
    keep_copies "$top/after"
    local writes
    writes=$(grep -c 'write(' "$top/writes")
    [ "$writes" -gt 0 ] || fail "$name: no writes seen"
    if cmp -s "$top/before/1" "$top/after/1" && cmp -s "$top/before/3" "$top/after/3"; then
        fail "$name: the command changed no settings file"
    fi
    local failures=0 probes=0
    for n in $(seq 1 "$writes"); do
        rm -rf "$scene" && cp -a "$top/pristine" "$scene"
        strace -f -qq -o /dev/null -e trace=write -e inject=write:error=ENOSPC:when="$n" \
            "$@" >"$top/out" 2>"$top/err"
        local code=$? i=0
        # In a sanitized build the sanitizer's runtime probes memory with writes of its own and
        # stops the program when one fails otherwise than it expects: not a write of the
        # program's, so there is nothing of the program's to check.
        if grep -q 'SanitizerTool: CHECK failed' "$top/err"; then
            probes=$((probes + 1))
            continue
        fi
        for f in $(watched); do
            i=$((i + 1))
            if [ "$code" -eq 0 ]; then
                same_as "$f" "$top/after" $i ||
                    fail "$name, write $n failing: exit 0 but $f is not what the command writes"
            elif ! same_as "$f" "$top/before" $i && ! same_as "$f" "$top/after" $i; then
                fail "$name, write $n failing: $f is neither the old file nor the new one"
            fi
        done
        [ -z "$(strays)" ] || fail "$name, write $n failing: left behind: $(strays)"
        if [ "$code" -ne 0 ]; then
            failures=$((failures + 1))
            [ -s "$top/err" ] || fail "$name, write $n failing: exit $code without a message"
        fi
    done
    # A failure at some write must have been seen and reported: the writes of the settings
    # files are among those the sweep failed.
    [ "$failures" -gt 0 ] || fail "$name: no failed write was ever reported"
    echo "$name: $writes writes, each failing once: $failures runs reported the failure" \
        "($probes were the sanitizer's own)"
}

# The scene is made in its place (the desktop's settings name the device by its path) and kept
# aside, to be copied back before each run.
use_scene
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$bin/hl-device" create "$scene/device" --factory >/dev/null || fail "no device"
"$bin/hl-device" connect "$scene/device" >/dev/null || fail "the device cannot be connected"
# A machine file registered from elsewhere, which the registration below rewrites.
"$bin/hl-ceappmgr" --register || fail "the first registration failed"
sed -i 's/hl-ceappmgr/hl-ceappmgr-earlier/' "$scene/home/.config/Quillbrook/HourloomKQ-machine.ini"
cp -a "$scene" "$top/pristine"

sweep "hl-ceappmgr <ini>" "$bin/hl-ceappmgr" "$bin/cedeviceinstall.ini"
sweep "hl-ceappmgr --register" "$bin/hl-ceappmgr" --register
