#!/usr/bin/env bash
# Runs the suites that deal with dates and times again under a faked clock (libfaketime), once
# from each of the instants below, the clock moving on from there for the whole run: a year's
# end, 29 February, the two clock changes of a year, the end of 32-bit time and a midnight of
# today. Usage: test-dates.sh <build folder> <jobs>
set -uo pipefail

build_dir=${1:-build}
jobs=${2:-$(nproc)}
suites='^(core|shell|entry|reporting|exchange|day_control|data_access)\.'

# Tests that cannot run under a faked clock, each with its reason. Keep this list short.
excluded=(
)

# time zone | starting local time
instants=(
  "|2027-12-31 23:59:30"
  "|2028-02-29 12:00:00"
  "Europe/Berlin|2027-03-28 01:59:30"
  "America/New_York|2027-11-07 01:59:30"
  "UTC|2038-01-19 03:14:00"
  "|$(date +%F) 23:59:45"
)

library=$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime\.so\.1$')
if [ -z "$library" ]; then
  echo "test-dates: libfaketime is not installed (Debian package faketime)" >&2
  exit 2
fi

exclude_args=()
if [ ${#excluded[@]} -gt 0 ]; then
  pattern=$(printf '%s|' "${excluded[@]%%#*}" | sed 's/ *|/|/g; s/|$//')
  exclude_args=(-E "$pattern")
fi

failed=()
run=0
for entry in "${instants[@]}"; do
  zone=${entry%%|*}
  instant=${entry#*|}
  label="$instant${zone:+ $zone}"
  log="$build_dir/test-dates-$((++run)).log"
  echo "== test-dates: from $label (log: $log)"
  if env ${zone:+TZ=$zone} faketime "$instant" \
      ctest --test-dir "$build_dir" -R "$suites" "${exclude_args[@]}" \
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
