#!/usr/bin/env bash
# Starts and stops a private PostgreSQL server for the tests.
#
#   pg_server.sh start <env-file>   fresh cluster in a temporary folder, listening only on
#                                   127.0.0.1 on a free port, trust authentication but for
#                                   one login role that must give its password; writes
#                                   HOURLOOM_TEST_PG_* lines into <env-file>
#   pg_server.sh stop <env-file>    stops that server and removes its folder and <env-file>
#
# When no server can be started, "start" still succeeds but writes
# HOURLOOM_TEST_PG_UNAVAILABLE with the reason, so the server cases report themselves skipped.
set -uo pipefail

command=${1:-}
env_file=${2:-}
if [ -z "$command" ] || [ -z "$env_file" ]; then
  echo "usage: $0 start|stop <env-file>" >&2
  exit 2
fi

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

unavailable() {
  echo "pg_server: $1" >&2
  printf 'HOURLOOM_TEST_PG_UNAVAILABLE=%s\n' "$1" >"$env_file"
  [ -n "${dir:-}" ] && rm -rf "$dir"
  exit 0
}

# A role whose logins the server checks against its password, for the login cases.
login_user=hourloom_login
login_password=login-pw-31

port_is_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] ||
    unavailable "no PostgreSQL server programs under /usr/lib/postgresql/*/bin"
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    unavailable "running as root, but there is no postgres user to run the server"
  fi
  # The previous run's server, if its stop never ran.
  [ -f "$env_file" ] && stop
  dir=$(mktemp -d /tmp/hourloom-pg-XXXXXX) || unavailable "cannot make a temporary folder"
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_server_user "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-sync \
    >"$dir/initdb.log" 2>&1 || unavailable "initdb failed: $(tail -n 3 "$dir/initdb.log" | tr '\n' ' ')"
  # The first matching line wins: this role's logins over TCP are checked against its password.
  sed -i "1i host all $login_user 127.0.0.1/32 scram-sha-256" "$dir/data/pg_hba.conf"
  for port in $(seq 55432 55631); do
    port_is_free "$port" || continue
    if as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c fsync=off" \
      start >/dev/null 2>&1; then
      # Without the role the login cases report themselves skipped; the others run.
      login_lines=""
      if as_server_user "$bin/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -c \
        "CREATE ROLE $login_user LOGIN CREATEDB PASSWORD '$login_password'" >/dev/null 2>&1; then
        login_lines=$(printf 'HOURLOOM_TEST_PG_LOGIN_USER=%s\nHOURLOOM_TEST_PG_LOGIN_PASSWORD=%s' \
          "$login_user" "$login_password")
      fi
      {
        printf 'HOURLOOM_TEST_PG_HOST=127.0.0.1\n'
        printf 'HOURLOOM_TEST_PG_PORT=%s\n' "$port"
        printf 'HOURLOOM_TEST_PG_USER=postgres\n'
        printf 'HOURLOOM_TEST_PG_DIR=%s\n' "$dir"
        printf 'HOURLOOM_TEST_PG_BIN=%s\n' "$bin"
        [ -n "$login_lines" ] && printf '%s\n' "$login_lines"
      } >"$env_file"
      echo "pg_server: listening on 127.0.0.1:$port ($dir)"
      exit 0
    fi
    # Another process may have taken the port meanwhile: try the next one.
    grep -q "could not bind\|Address already in use" "$dir/server.log" 2>/dev/null ||
      unavailable "the server did not start: $(tail -n 3 "$dir/server.log" 2>/dev/null | tr '\n' ' ')"
  done
  unavailable "no free port in 55432-55631"
}

stop() {
  [ -f "$env_file" ] || return 0
  local pg_dir pg_bin
  pg_dir=$(sed -n 's/^HOURLOOM_TEST_PG_DIR=//p' "$env_file")
  pg_bin=$(sed -n 's/^HOURLOOM_TEST_PG_BIN=//p' "$env_file")
  if [ -n "$pg_dir" ] && [ -d "$pg_dir" ]; then
    if [ -n "$pg_bin" ] && [ -f "$pg_dir/data/postmaster.pid" ]; then
      as_server_user "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop >/dev/null 2>&1
    fi
    case "$pg_dir" in
      /tmp/hourloom-pg-*) rm -rf "$pg_dir" ;;
    esac
  fi
  rm -f "$env_file"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop <env-file>" >&2; exit 2 ;;
esac
