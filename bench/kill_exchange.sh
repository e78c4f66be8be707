#!/usr/bin/env bash
# Kills an import, an export and a backup with SIGKILL at a random moment, RUNS times each, and
# checks that the database and the files are whole afterwards: the import stored all of its
# records or none, the export and the backup file are the earlier one or the complete new one.
#
#   bash bench/kill_exchange.sh [build folder] [runs] [records]
#
# Prints one line per run and a summary; exits 1 when any run left something broken.
set -u
build=${1:-build}
runs=${2:-20}
records=${3:-20000}
child="$build/bin/exchange_kill_child"
[ -x "$child" ] || { echo "no $child: build the project first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
"$child" setup "$work/pristine" "$records" || { echo "setup failed" >&2; exit 2; }

# How long an uninterrupted run of each takes bounds the random moment of the kill.
declare -A took
for mode in import export backup; do
    rm -rf "$work/timing" && cp -r "$work/pristine" "$work/timing"
    start=$(date +%s%N)
    "$child" "$mode" "$work/timing" || { echo "$mode failed uninterrupted" >&2; exit 2; }
    took[$mode]=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
done

broken=0
for mode in import export backup; do
    killed=0
    for run in $(seq 1 "$runs"); do
        folder="$work/run"
        rm -rf "$folder" && cp -r "$work/pristine" "$folder"
        delay_ms=$(( RANDOM % ${took[$mode]} ))
        "$child" "$mode" "$folder" &
        pid=$!
        sleep "$(printf '0.%03d' "$delay_ms")"
        if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
        wait "$pid" 2>/dev/null
        state=$("$child" check "$folder" | tr '\n' ' ')
        rows=$(echo "$state" | awk '{print $2}')
        ok=yes
        case "$mode" in
        import) [ "$rows" = "$records" ] || [ "$rows" = "$((2 * records))" ] || ok=no ;;
        export) echo "$state" | grep -Eq 'export (old|whole)' || ok=no ;;
        backup) echo "$state" | grep -Eq 'backup (old|whole)' || ok=no ;;
        esac
        [ "$rows" = "$records" ] || [ "$mode" = import ] || ok=no
        echo "$mode run $run: killed after ${delay_ms} ms of ${took[$mode]}: $state-> $ok"
        [ "$ok" = yes ] || broken=$((broken + 1))
    done
    echo "== $mode: $runs runs, $killed killed before they ended"
done
echo "== broken: $broken"
[ "$broken" -eq 0 ]
