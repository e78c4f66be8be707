#!/usr/bin/env bash
# Kills an import, an export and a backup with SIGKILL at a random moment, RUNS times each, and
# checks that the database and the files are whole afterwards: the import stored all of its
# records or none, the export and the backup file are the earlier one or the complete new one.
#
#   bash bench/kill_exchange.sh [build folder] [runs] [records]
#
# The moment is aimed around the window in which the result is made whole (the import's one
# transaction stored and committed, the export's and the backup's last writes, sync and rename),
# as an uninterrupted run shows it, so that kills land before, inside and after it. The child
# marks the window as it runs, so each run knows where its kill landed.
#
# Prints one line per run and a summary per kind; exits 1 when any run left something broken.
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

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The value of a mark ("window" or "done") in the child's output, empty when it is not there.
mark() { awk -v what="$1" '$1 == what { print $2 }' "$2"; }

# An uninterrupted run of each shows when its window opens and closes after the start; the kills
# are spread evenly from a margin before the window to a margin after it (the margin is the
# window's length, at least 20 ms and at least a tenth of the whole run).
declare -A took lo hi
for mode in import export backup; do
    rm -rf "$work/timing" && cp -r "$work/pristine" "$work/timing"
    start=$(now_ms)
    "$child" "$mode" "$work/timing" >"$work/marks" || { echo "$mode failed uninterrupted" >&2; exit 2; }
    took[$mode]=$(( $(now_ms) - start + 1 ))
    opened=$(( $(mark window "$work/marks") - start ))
    closed=$(( $(mark done "$work/marks") - start ))
    margin=$(( closed - opened ))
    [ "$margin" -ge 20 ] || margin=20
    [ "$margin" -ge $(( took[$mode] / 10 )) ] || margin=$(( took[$mode] / 10 ))
    lo[$mode]=$(( opened > margin ? opened - margin : 0 ))
    hi[$mode]=$(( closed + margin ))
    echo "== $mode uninterrupted: ${took[$mode]} ms, window from ${opened} to ${closed} ms;" \
         "kills between ${lo[$mode]} and ${hi[$mode]} ms"
done

broken=0
for mode in import export backup; do
    killed=0
    declare -A landed=([before]=0 [inside]=0 [after]=0 [ended]=0)
    for run in $(seq 1 "$runs"); do
        folder="$work/run"
        rm -rf "$folder" && cp -r "$work/pristine" "$folder"
        delay_ms=$(( lo[$mode] + (RANDOM * 32768 + RANDOM) % (hi[$mode] - lo[$mode] + 1) ))
        "$child" "$mode" "$folder" >"$work/marks" &
        pid=$!
        sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
        where=ended
        if kill -9 "$pid" 2>/dev/null; then
            killed=$((killed + 1))
            wait "$pid" 2>/dev/null
            if [ -n "$(mark done "$work/marks")" ]; then
                where=after
            elif [ -n "$(mark window "$work/marks")" ]; then
                where=inside
            else
                where=before
            fi
        fi
        wait "$pid" 2>/dev/null
        landed[$where]=$(( landed[$where] + 1 ))
        state=$("$child" check "$folder" | tr '\n' ' ')
        rows=$(echo "$state" | awk '{print $2}')
        ok=yes
        case "$mode" in
        import) [ "$rows" = "$records" ] || [ "$rows" = "$((2 * records))" ] || ok=no ;;
        export) echo "$state" | grep -Eq 'export (old|whole)' || ok=no ;;
        backup) echo "$state" | grep -Eq 'backup (old|whole)' || ok=no ;;
        esac
        [ "$rows" = "$records" ] || [ "$mode" = import ] || ok=no
        [ "$where" = ended ] && landed_text="ended before the kill" || landed_text="$where the window"
        echo "$mode run $run: kill at ${delay_ms} ms of ${took[$mode]} ($landed_text): $state-> $ok"
        [ "$ok" = yes ] || broken=$((broken + 1))
    done
    echo "== $mode: $runs runs, $killed killed before they ended: ${landed[before]} before the" \
         "window, ${landed[inside]} inside it, ${landed[after]} after it; ${landed[ended]} ended first"
done
echo "== broken: $broken"
[ "$broken" -eq 0 ]
