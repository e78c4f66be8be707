#!/usr/bin/env bash
# Runs the tests of the suites that deal with dates and times again under a faked clock
# (libfaketime), once from each of the instants below, the clock moving on from there for the
# whole run: a year's end, 29 February, the two clock changes of a year, the end of 32-bit time
# and a midnight of today. Usage: test-dates.sh <build folder> <jobs> [all|ci]; CI runs three of
# them (ci), `make test-dates` all six.
#
# Only the tests labelled "clock" run: those that used the program's clock when they last ran
# (each test program marks them, see tests/clock_marks) and every test of a suite whose code
# reads the system's time itself. A test that never asks for the date or time does the same work
# from every instant, so the run after `make test` repeats just the others. Before any test has
# run there are no marks, and every test of the suites runs.
set -uo pipefail

build_dir=${1:-build}
jobs=${2:-$(nproc)}
# "all" runs every instant below; "ci" only those CI runs.
set_name=${3:-all}
case "$set_name" in
  all | ci) ;;
  *) echo "test-dates: the third argument is all or ci, not $set_name" >&2; exit 2 ;;
esac
suites='^(core|shell|entry|reporting|exchange|day_control|data_access|handheld)\.'

# Tests that cannot run under a faked clock, each with its reason. Keep this list short.
excluded=(
)

# Tests that run from one instant only, each with its reason.
# - The PostgreSQL twin of every engine case: the same case runs on SQLite from every instant,
#   and neither engine reads a clock of its own (the program's clock reaches both alike). The
#   twins run from the end of 32-bit time, where a date's way through the server's own types is
#   at stake; from every instant they would take more than half of each run.
once=(
  '/PostgreSQL([^A-Za-z]|$)'
)

# time zone | starting local time | "all" where the tests of the once-list run too
# zone|instant|scope|set: "all" runs the PostgreSQL twins there too; "ci" marks the three
# instants that CI runs (a year's end, the clock going back an hour, the end of 32-bit time).
instants=(
  "|2027-12-31 23:59:30||ci"
  "|2028-02-29 12:00:00||"
  "Europe/Berlin|2027-03-28 01:59:30||"
  "America/New_York|2027-11-07 01:59:30||ci"
  "UTC|2038-01-19 03:14:00|all|ci"
  "|$(date +%F) 23:59:45||"
)

label_args=(-L '^clock$')
if [ ! -d "$build_dir/clock-marks" ]; then
  echo "test-dates: no test has marked itself as reading the clock yet; running every test"
  label_args=()
fi

library=$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime\.so\.1$')
if [ -z "$library" ]; then
  echo "test-dates: libfaketime is not installed (Debian package faketime)" >&2
  exit 2
fi

# One ctest exclusion pattern of the given patterns, or nothing when there are none.
exclusion() {
  [ $# -gt 0 ] || return 0
  printf '%s|' "$@" | sed 's/ *|/|/g; s/|$//'
}

failed=()
run=0
for entry in "${instants[@]}"; do
  IFS='|' read -r zone instant scope in_set <<<"$entry"
  [ "$set_name" = all ] || [ "$in_set" = "$set_name" ] || continue
  label="$instant${zone:+ $zone}"
  # Without the PostgreSQL twins no test needs the test server, so it is not started.
  if [ "$scope" = all ]; then
    pattern=$(exclusion "${excluded[@]%%#*}")
    fixture_args=()
  else
    pattern=$(exclusion "${excluded[@]%%#*}" "${once[@]}")
    fixture_args=(-FS postgresql_server -FC postgresql_server)
  fi
  exclude_args=()
  [ -z "$pattern" ] || exclude_args=(-E "$pattern")
  log="$build_dir/test-dates-$((++run)).log"
  echo "== test-dates: from $label (log: $log)"
  if env ${zone:+TZ=$zone} faketime "$instant" \
      ctest --test-dir "$build_dir" -R "$suites" "${label_args[@]}" "${exclude_args[@]}" \
      "${fixture_args[@]}" \
      --output-on-failure --timeout 600 -j "$jobs" >"$log" 2>&1; then
    grep -E 'tests passed' "$log"
  else
    # Everything but the passing tests: the failures with their output, and the summary.
    grep -v -E 'Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^ +Start +[0-9]+: ' "$log"
    failed+=("$label")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  printf 'test-dates: failures from %s\n' "${failed[@]}" >&2
  exit 1
fi
