#!/usr/bin/env bash
# Checks the programs as a user installs them, with no LD_LIBRARY_PATH:
#  - every ELF file of the tree finds each library it needs, the project's own ones inside the
#    tree, and searches no folder but its own and those relative to it;
#  - each program in bin/ answers --help and --version alone with its text on standard output
#    and exit code 0, with no display, and leaves its home, its runtime folder and the connected
#    device as they were;
#  - the installed HourloomCE, put on a new device by the installed hl-ceappmgr, starts there
#    offscreen, makes its database and ends when asked;
#  - make uninstall then leaves no file of the install behind.
#
#   installed_tree.sh <source folder> <build folder> [<prefix>]
#
# Without a prefix the build is installed into a temporary one (the build's own install manifest
# is put back afterwards); with one (e.g. the usr/ of an unpacked package) that tree is checked
# as it lies. Exit code 0 when everything held.
set -u
source_dir=$1
build=$(realpath "$2")
manifest=$build/install_manifest.txt
root=$(mktemp -d "${TMPDIR:-/tmp}/hourloom-installed-XXXXXX")
root=$(realpath "$root")
started=""
installed=""
finish() {
    [ -n "$started" ] && with_setup timeout 30 "$prefix/bin/hl-device" run "$device" "$program" \
        -shutdown >/dev/null 2>&1
    if [ -n "$installed" ]; then
        rm -f "$manifest"
        [ -e "$root/manifest" ] && mv "$root/manifest" "$manifest"
    fi
    rm -rf "$root"
}
trap finish EXIT
unset LD_LIBRARY_PATH

fail() {
    echo "installed tree: $1" >&2
    exit 1
}

if [ $# -ge 3 ]; then
    prefix=$(realpath "$3")
else
    prefix=$root/prefix
    [ -e "$manifest" ] && cp -p "$manifest" "$root/manifest"
    installed=yes
    cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
        fail "cmake --install failed: $(tail -5 "$root/install.log")"
fi
program_dir=$prefix/lib/hourloom

# Libraries.
elves=0
while IFS= read -r -d '' file; do
    head -c 4 "$file" | cmp -s - <(printf '\177ELF') || continue
    elves=$((elves + 1))
    needs=$(ldd "$file" 2>&1) || fail "ldd $file: $needs"
    if grep -q 'not found' <<<"$needs"; then
        fail "$file: $(grep 'not found' <<<"$needs" | tr -s ' \t' ' ')"
    fi
    while read -r library path; do
        case $path in
        "$prefix"/*) ;;
        *) fail "$file: $library is taken from $path, outside the installed tree" ;;
        esac
    done < <(awk '$1 ~ /^lib(Rowmill|Hashwell|hourloom)/ { print $1, $3 }' <<<"$needs")
    search=$(readelf -d "$file" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]/\1/p')
    for folder in ${search//:/ }; do
        case $folder in
        '$ORIGIN' | '$ORIGIN/'*) ;;
        *) fail "$file: searches $folder for its libraries" ;;
        esac
    done
done < <(find "$prefix" -type f -print0)
[ "$elves" -gt 0 ] || fail "no program or library was installed"

# A home, a runtime folder and a connected device with the package's programs registered.
setup_home=$root/setup-home
mkdir -p "$setup_home" "$root/setup-runtime"
chmod 700 "$root/setup-runtime"
device=$root/pda
with_setup() {
    env HOME="$setup_home" XDG_CONFIG_HOME="$setup_home/.config" \
        XDG_DATA_HOME="$setup_home/.local/share" XDG_RUNTIME_DIR="$root/setup-runtime" \
        HOURLOOM_DEVICE_ROOT="$device" QT_QPA_PLATFORM=offscreen "$@"
}
with_setup "$prefix/bin/hl-device" create "$device" --factory >/dev/null ||
    fail "hl-device create failed"
with_setup "$prefix/bin/hl-device" connect "$device" >/dev/null || fail "hl-device connect failed"

snapshot() {
    (cd "$1" && find . -printf '%p %s %m\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# --help and --version: a bare environment, no display.
for program in "$prefix"/bin/*; do
    name=$(basename "$program")
    for request in --help --version; do
        home=$root/home-$name$request
        mkdir -p "$home/runtime"
        chmod 700 "$home/runtime"
        before=$(snapshot "$device")
        env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
            HOURLOOM_DEVICE_ROOT="$device" "$program" "$request" >"$root/out" 2>"$root/err"
        code=$?
        [ "$code" -eq 0 ] || fail "$name $request ends with $code: $(cat "$root/err")"
        [ -s "$root/err" ] && fail "$name $request writes to standard error: $(cat "$root/err")"
        case $request in
        --help)
            head -1 "$root/out" | grep -qi "^usage: $name" ||
                fail "$name --help prints no usage: $(head -3 "$root/out")"
            grep -q -- '--version' "$root/out" || fail "$name --help does not name --version"
            ;;
        --version)
            grep -qx "$name [0-9]*\.[0-9]*\.[0-9]*" "$root/out" ||
                fail "$name --version prints: $(cat "$root/out")"
            ;;
        esac
        [ "$(find "$home" -mindepth 1 ! -path "$home/runtime" | head -1)" = "" ] &&
            [ "$(ls -A "$home/runtime")" = "" ] ||
            fail "$name $request left $(find "$home" -mindepth 1 | tr '\n' ' ')"
        [ "$before" = "$(snapshot "$device")" ] || fail "$name $request changed the device"
    done
done

# The installed HourloomCE on the device.
[ -x "$program_dir/handheld/HourloomCE" ] || exit 0
with_setup "$prefix/bin/hl-ceappmgr" --register 2>"$root/err" ||
    fail "hl-ceappmgr --register failed: $(cat "$root/err")"
with_setup "$prefix/bin/hl-ceappmgr" "$program_dir/cedeviceinstall.ini" 2>"$root/err" ||
    fail "the package was not installed onto the device: $(cat "$root/err")"
program='\Program Files\Hourloom\Hourloom.exe'
started=yes
with_setup "$prefix/bin/hl-device" run "$device" --detach "$program" >"$root/out" 2>"$root/err" ||
    fail "HourloomCE was not started: $(cat "$root/out" "$root/err")"
database=$(find "$device/fs" -iname hourloom.cdb)
for _ in $(seq 100); do
    [ -n "$database" ] && break
    sleep 0.1
    database=$(find "$device/fs" -iname hourloom.cdb)
done
[ -n "$database" ] || fail "HourloomCE made no database: $(cat "$root/out" "$root/err")"
with_setup timeout 60 "$prefix/bin/hl-device" run "$device" "$program" -shutdown \
    >"$root/out" 2>&1 || fail "HourloomCE -shutdown failed: $(cat "$root/out")"
started=""

# make uninstall removes every file of this install.
[ $# -ge 3 ] && exit 0
make -s -C "$source_dir" uninstall BUILD_DIR="$build" >"$root/out" 2>&1 ||
    fail "make uninstall failed: $(cat "$root/out")"
left=$(find "$prefix" ! -type d | head -5)
[ -z "$left" ] || fail "make uninstall left $left"
[ ! -e "$prefix/lib/hourloom" ] || fail "make uninstall left the program folder"
exit 0
