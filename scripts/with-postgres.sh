#!/usr/bin/env bash
# Runs a command against a private, throw-away PostgreSQL 15 server.
#
#   scripts/with-postgres.sh [--tls] <command> [args...]
#
# The server lives in a fresh directory under /tmp (a short path: the path of a
# Unix socket is limited to about 100 bytes), listens on 127.0.0.1 on a free
# port and on a Unix socket in that directory, and accepts SCRAM password logins
# only, over both. Nothing but that address and that socket is ever contacted.
# The command runs with these variables set:
#
#   AMBREL_PG_HOST        127.0.0.1
#   AMBREL_PG_PORT        the server's port (TCP, and the number in the socket's name)
#   AMBREL_PG_SOCKET_DIR  the directory holding the Unix socket (a "host" for libpq)
#   AMBREL_PG_USER        the superuser, ambrel
#   AMBREL_PG_PASSWORD    its password, which holds a single quote and a backslash
#   AMBREL_PG_DATABASES   every database that is not a template, comma-separated,
#                         in creation order (no name holds a comma)
#   AMBREL_PG_POSTMASTER_PID  the server's main process, for tests that stop it
#                         (SIGSTOP) to play a server that accepts and never answers
#   AMBREL_PG_CA_FILE     with --tls only: the PEM certificate of the throw-away
#                         certificate authority that signed the server's certificate
#
# With --tls the server also offers TLS over TCP (without requiring it). Its
# certificate names DNS localhost and IP 127.0.0.1 and is signed by a
# certificate authority that the openssl command makes for this run; the
# authority's key is removed at once.
#
# Seeded databases (the server has no "postgres" database):
#
#   ambrel                 the user's default database; no tables of its own
#   vorn                   postgres-seed.sql with scale 1
#   kelda                  postgres-seed.sql with scale 2
#   quote'and\backslash    postgres-seed.sql with scale 3
#
# postgres-seed.sql (beside this script) lists the tables and their statistics.
# Autovacuum is off, so those statistics stay as seeded; the script waits until
# the statistics views show them before it starts the command.
#
# The exit status is the command's. The server is stopped and its directory
# removed when the script exits, however it exits: normally, on failure, on
# SIGHUP, SIGINT or SIGTERM (passed on to the command first), and, through a
# watchdog process, when the script itself is killed outright. Server processes
# that a test stopped and left stopped are resumed first. Run as root, the
# server's programs run as the postgres user, since initdb refuses root.
set -euo pipefail

tls=
if [ "${1:-}" = --tls ]; then
  tls=1
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--tls] <command> [args...]" >&2
  exit 2
fi

here="$(cd "$(dirname "$0")" && pwd)"
seed_file="$here/postgres-seed.sql"

bindir="$(pg_config --bindir 2>/dev/null || true)"
if [ ! -x "$bindir/initdb" ]; then bindir=/usr/lib/postgresql/15/bin; fi
if [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
  echo "with-postgres: initdb and pg_ctl not found (install postgresql-15: scripts/install-deps.sh)" >&2
  exit 1
fi

user=ambrel
password="pa'ss\\word"
seeded=("vorn:1" "kelda:2" "quote'and\\backslash:3")

# The server's programs run as the postgres user when this script runs as root.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "with-postgres: running as root needs the postgres user (from postgresql-15)" >&2
    exit 1
  fi
  as_server=(runuser -u postgres --)
fi

dir="$(mktemp -d /tmp/pg.XXXXXX)"
data="$dir/data"
log="$dir/server.log"
started=
child=

# The processes whose parent is process $1 (the fourth field of /proc/<pid>/stat;
# the server's process names hold no blank).
children_of() { awk -v parent="$1" '$4 == parent { print $1 }' /proc/[0-9]*/stat 2>/dev/null || true; }

# Sends SIGCONT to the postmaster and to every process it started, so that a
# server that a test stopped can be shut down.
resume_server() {
  local pid child
  pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null) || return 0
  [ -n "$pid" ] || return 0
  for child in $(children_of "$pid"); do kill -CONT "$child" 2>/dev/null || true; done
  kill -CONT "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  trap - EXIT HUP INT TERM
  if [ -n "$started" ]; then
    resume_server
    (cd "$dir" && "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -m immediate -w stop) \
      >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  exit "$status"
}
on_signal() {
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  exit "$1"
}
trap cleanup EXIT
trap 'on_signal 129' HUP
trap 'on_signal 130' INT
trap 'on_signal 143' TERM

if [ -n "${as_server[*]}" ]; then chown postgres: "$dir"; fi

# initdb reads the superuser's password from a file; it is removed at once.
printf '%s\n' "$password" >"$dir/pwfile"
if [ -n "${as_server[*]}" ]; then chown postgres: "$dir/pwfile"; fi
if ! (cd "$dir" && "${as_server[@]}" "$bindir/initdb" -D "$data" -U "$user" \
      --pwfile="$dir/pwfile" --auth=scram-sha-256 -E UTF8 --locale=C --no-sync) \
      >"$dir/initdb.log" 2>&1; then
  echo "with-postgres: initdb failed:" >&2
  cat "$dir/initdb.log" >&2
  exit 1
fi
rm -f "$dir/pwfile"

cat >>"$data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
autovacuum = off
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 40
EOF

# The throw-away certificate authority and the server's certificate, made as
# the server's user so that the server may read its key.
make_certificates() {
  local out="$dir/tls"
  mkdir "$out"
  if [ -n "${as_server[*]}" ]; then chown postgres: "$out"; fi
  printf '%s\n' 'subjectAltName=DNS:localhost,IP:127.0.0.1' 'basicConstraints=critical,CA:FALSE' \
    'keyUsage=critical,digitalSignature' 'extendedKeyUsage=serverAuth' >"$dir/server.ext"
  (cd "$out" &&
    "${as_server[@]}" openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
      -nodes -keyout ca.key -out ca.crt -subj "/CN=ambrel throw-away CA" -days 2 &&
    "${as_server[@]}" openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
      -nodes -keyout server.key -out server.csr -subj "/CN=localhost" &&
    "${as_server[@]}" openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -set_serial 2 \
      -days 2 -extfile "$dir/server.ext" -out server.crt &&
    "${as_server[@]}" chmod 600 server.key &&
    "${as_server[@]}" rm -f ca.key server.csr) || return
  rm -f "$dir/server.ext"
  cat >>"$data/postgresql.conf" <<EOF
ssl = on
ssl_cert_file = '$out/server.crt'
ssl_key_file = '$out/server.key'
EOF
}
if [ -n "$tls" ]; then
  if ! command -v openssl >/dev/null; then
    echo "with-postgres: --tls needs the openssl command (scripts/install-deps.sh)" >&2
    exit 1
  fi
  if ! make_certificates >"$dir/tls.log" 2>&1; then
    echo "with-postgres: making the server's certificate failed:" >&2
    cat "$dir/tls.log" >&2
    exit 1
  fi
fi

# A free port: skip ports that something answers on, and try another one when
# the server still cannot bind (another process took it in between).
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  port=$((20000 + RANDOM % 30000))
  if port_answers "$port"; then continue; fi
  : >"$log"
  if [ -n "${as_server[*]}" ]; then chown postgres: "$log"; fi
  if (cd "$dir" && "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -l "$log" -o "-p $port" \
        -w -t 60 start) >/dev/null 2>&1; then
    started=1
    break
  fi
  if ! grep -q "could not bind\|could not create any TCP/IP sockets" "$log"; then break; fi
done
if [ -z "$started" ]; then
  echo "with-postgres: the server did not start:" >&2
  cat "$log" >&2
  exit 1
fi

# A watchdog that stops the server and removes the directory should this
# script be killed without running its traps. It leaves this script's process
# tree and session, so that killing the tree does not take it along.
setsid -f bash -c '
  while kill -0 "$1" 2>/dev/null; do sleep 1; done
  [ -d "$2" ] || exit 0
  pid=$(head -n 1 "$2/data/postmaster.pid" 2>/dev/null) || pid=
  if [ -n "$pid" ]; then
    for child in $(awk -v parent="$pid" '"'"'$4 == parent { print $1 }'"'"' /proc/[0-9]*/stat 2>/dev/null); do
      kill -CONT "$child" 2>/dev/null
    done
    kill -CONT "$pid" 2>/dev/null
  fi
  if [ -n "$pid" ] && kill -QUIT "$pid" 2>/dev/null; then
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$2"' with-postgres-watchdog "$$" "$dir" </dev/null >/dev/null 2>&1

run_psql() {
  PGPASSWORD="$password" PGCONNECT_TIMEOUT=10 "$bindir/psql" -X -q -A -t -v ON_ERROR_STOP=1 \
    -h "$dir" -p "$port" -U "$user" "$@"
}

# Runs inside an `if`, where `set -e` does not apply: every step checks itself.
seed() {
  local entry name scale
  run_psql -d postgres -v name="$user" <<<'CREATE DATABASE :"name";' || return
  for entry in "${seeded[@]}"; do
    name="${entry%:*}"
    run_psql -d postgres -v name="$name" <<<'CREATE DATABASE :"name";' || return
  done
  run_psql -d "$user" <<<'DROP DATABASE postgres;' || return
  for entry in "${seeded[@]}"; do
    name="${entry%:*}"
    scale="${entry##*:}"
    run_psql -d "$name" -v scale="$scale" -f "$seed_file" >/dev/null || return
  done
  # Each seeding session flushed its statistics before it ended; wait until
  # every seeded table shows its inserts all the same.
  for entry in "${seeded[@]}"; do
    name="${entry%:*}"
    for _ in $(seq 300); do
      if [ "$(run_psql -d "$name" -c \
            'SELECT bool_and(n_tup_ins > 0) FROM pg_stat_user_tables')" = t ]; then
        continue 2
      fi
      sleep 0.1
    done
    echo "the statistics of database $name did not appear" >&2
    return 1
  done
}
if ! seed 2>"$dir/seed.log"; then
  echo "with-postgres: seeding failed:" >&2
  cat "$dir/seed.log" >&2
  exit 1
fi

databases="$user"
for entry in "${seeded[@]}"; do databases="$databases,${entry%:*}"; done

export AMBREL_PG_HOST=127.0.0.1
export AMBREL_PG_PORT="$port"
export AMBREL_PG_SOCKET_DIR="$dir"
export AMBREL_PG_USER="$user"
export AMBREL_PG_PASSWORD="$password"
export AMBREL_PG_DATABASES="$databases"
AMBREL_PG_POSTMASTER_PID="$(head -n 1 "$data/postmaster.pid")"
export AMBREL_PG_POSTMASTER_PID
if [ -n "$tls" ]; then export AMBREL_PG_CA_FILE="$dir/tls/ca.crt"; fi

# The command runs in the background, so that a signal reaches the traps at
# once instead of after the command ends; its standard input stays this script's.
"$@" <&0 &
child=$!
set +e
wait "$child"
status=$?
set -e
child=
exit "$status"
