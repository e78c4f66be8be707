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
# marks the window as it runs, so each run knows where its kill landed. Every second run waits
# for the child's own mark that the window opens and kills it a random part of the window's
# length later, so that short windows (an export's flush, sync and rename take a few
# milliseconds) are hit too, which a time taken from the start rarely does.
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
declare -A took lo hi window
for mode in import export backup; do
    rm -rf "$work/timing" && cp -r "$work/pristine" "$work/timing"
    start=$(now_ms)
    "$child" "$mode" "$work/timing" >"$work/marks" || { echo "$mode failed uninterrupted" >&2; exit 2; }
    took[$mode]=$(( $(now_ms) - start + 1 ))
    opened=$(( $(mark window "$work/marks") - start ))
    closed=$(( $(mark done "$work/marks") - start ))
    window[$mode]=$(( closed - opened ))
    margin=${window[$mode]}
    [ "$margin" -ge 20 ] || margin=20
    [ "$margin" -ge $(( took[$mode] / 10 )) ] || margin=$(( took[$mode] / 10 ))
    lo[$mode]=$(( opened > margin ? opened - margin : 0 ))
    hi[$mode]=$(( closed + margin ))
    echo "== $mode uninterrupted: ${took[$mode]} ms, window from ${opened} to ${closed} ms;" \
         "kills between ${lo[$mode]} and ${hi[$mode]} ms"
done

# The child's output comes through a pipe, read line by line by the shell itself, so a run aimed
# at the mark sees it at once; a second pipe, never written, lets "read -t" wait without
# starting a process.
mkfifo "$work/out" "$work/idle"
exec 4<>"$work/idle"
seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

broken=0
for mode in import export backup; do
    killed=0
    declare -A landed=([before]=0 [inside]=0 [after]=0 [ended]=0)
    for run in $(seq 1 "$runs"); do
        folder="$work/run"
        rm -rf "$folder" && cp -r "$work/pristine" "$folder"
        : >"$work/marks"
        aimed=$(( run % 2 == 0 ))
        if [ "$aimed" -eq 1 ]; then
            delay_ms=$(( RANDOM % (window[$mode] + 1) ))
            aim="${delay_ms} ms after the child's window mark"
        else
            delay_ms=$(( lo[$mode] + (RANDOM * 32768 + RANDOM) % (hi[$mode] - lo[$mode] + 1) ))
            aim="at ${delay_ms} ms of ${took[$mode]}"
        fi
        delay=$(seconds "$delay_ms")
        "$child" "$mode" "$folder" >"$work/out" &
        pid=$!
        exec 3<"$work/out"
        if [ "$aimed" -eq 1 ]; then
            while IFS= read -r line <&3; do
                echo "$line" >>"$work/marks"
                [ "${line%% *}" = window ] && break
            done
            [ "$delay_ms" -eq 0 ] || read -r -t "$delay" -u 4
        else
            sleep "$delay"
        fi
        where=ended
        if kill -9 "$pid" 2>/dev/null; then
            killed=$((killed + 1))
            wait "$pid" 2>/dev/null
            cat <&3 >>"$work/marks"
            if [ -n "$(mark done "$work/marks")" ]; then
                where=after
            elif [ -n "$(mark window "$work/marks")" ]; then
                where=inside
            else
                where=before
            fi
        fi
        wait "$pid" 2>/dev/null
        cat <&3 >>"$work/marks"
        exec 3<&-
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
        echo "$mode run $run: kill $aim ($landed_text): $state-> $ok"
        [ "$ok" = yes ] || broken=$((broken + 1))
    done
    echo "== $mode: $runs runs, $killed killed before they ended: ${landed[before]} before the" \
         "window, ${landed[inside]} inside it, ${landed[after]} after it; ${landed[ended]} ended first"
done
echo "== broken: $broken"
[ "$broken" -eq 0 ]
