#!/usr/bin/env bash
# Kills the sync manager with SIGKILL at random moments of a synchronisation, and checks after
# each kill that no record of either side is lost and the desktop database is whole, then that
# the next synchronisation leaves both sides equal to what a synchronisation without the kill
# would have left.
#
#   kill_manager.sh <folder of hl-wcesmgr and sync_scenario> [runs] [records] [% changed]
#
# A fifth of the records are changed by default, so that the writing of both sides, and not
# only their reading, takes a good part of each synchronisation.
#
# Each run has its own home, runtime folder, device and databases. Exit code 0 when every run
# held; 1 at the first run that did not, with its folder kept for a look.
set -u
bin=$1
runs=${2:-40}
records=${3:-5000}
percent=${4:-20}
root=$(mktemp -d "${TMPDIR:-/tmp}/hourloom-kill-XXXXXX")
failed=""
dir=$root
trap '[ -z "$failed" ] && rm -rf "$root"' EXIT

fail() {
    failed=yes
    echo "run $run: $1 (kept in $dir)" >&2
    exit 1
}

scene() {
    dir=$1
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
    export XDG_RUNTIME_DIR=$dir/runtime QT_QPA_PLATFORM=offscreen
    unset HOURLOOM_DEVICE_ROOT
    "$bin/sync_scenario" prepare "$dir" "$records" || fail "the scene cannot be prepared"
    "$bin/sync_scenario" change "$dir" "$2" "$percent" || fail "the changes cannot be made"
}

# How long a synchronisation of such a scene takes from the manager's start, in milliseconds,
# so that the kills spread over the whole of it.
# The shortest of three, as the first start of a program is slower than the rest.
run=0
span_ms=
for measure in 1 2 3; do
    scene "$root/measure$measure" 0
    start=$(date +%s%N)
    "$bin/hl-wcesmgr" /syncnow > /dev/null 2>&1 || fail "a synchronisation without a kill failed"
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$span_ms" ] || [ "$took" -lt "$span_ms" ]; then span_ms=$took; fi
    rm -rf "$root/measure$measure"
done
killed=0
finished=0
for run in $(seq 1 "$runs"); do
    scene "$root/run$run" "$run"
    "$bin/hl-wcesmgr" /syncnow > "$dir/killed.log" 2>&1 &
    pid=$!
    if [ $((run % 2)) -eq 0 ]; then
        # Every other run is killed while both sides are written: the device's conflicting
        # records are kept first, and the rest follows within a few milliseconds.
        while [ ! -d "$XDG_DATA_HOME/Hourloom/Synchronization/conflicts" ] &&
            kill -0 "$pid" 2> /dev/null; do
            sleep 0.001
        done
        delay=$(( RANDOM % 12 ))
    else
        delay=$(( RANDOM % span_ms ))
    fi
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    if [ $? -eq 137 ]; then killed=$((killed + 1)); else finished=$((finished + 1)); fi
    echo "run $run: killed $delay ms after $([ $((run % 2)) -eq 0 ] && echo "the conflicts were kept" || echo "the start, of $span_ms"): $("$bin/sync_scenario" state "$dir")"
    "$bin/sync_scenario" check "$dir" || fail "a record is lost or the desktop database is damaged"
    "$bin/hl-wcesmgr" /syncnow > "$dir/next.log" 2>&1 || fail "the next synchronisation failed"
    "$bin/sync_scenario" check "$dir" settled || fail "the next synchronisation left the sides apart"
    rm -rf "$dir"
done
echo "$runs runs: $killed killed during the synchronisation, $finished ended before the kill"
