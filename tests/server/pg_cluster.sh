#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the test suites that run against a
# server: `start BUILD_DIR` makes a fresh cluster, starts it on a free port of
# 127.0.0.1 and writes its address to BUILD_DIR/pg/address; `stop BUILD_DIR`
# stops it and removes it. The server refuses to run as root, so when run as
# root (as CI does) the cluster belongs to, and runs as, an unprivileged user.
#
# The cluster's folder (data, Unix socket, server log) is BUILD_DIR/pg/cluster
# when that user can reach it; otherwise (a build folder under /root, or one
# too deep for a Unix socket's path) a folder made under /tmp, whose path
# BUILD_DIR/pg/cluster-dir records so that `stop` finds it.
set -euo pipefail

readonly PG_BIN=${TESSORA_PG_BIN:-/usr/lib/postgresql/15/bin}
readonly SUPERUSER=tessora
readonly READER=tessora_reader
# A role that must give a password over TCP, for the window's password dialog.
readonly PASSWORD_ROLE=tessora_password
readonly PASSWORD_OF_ROLE=tessora-test-password
readonly FIRST_PORT=54320
readonly PORT_ATTEMPTS=40
# A Unix socket's path is at most 107 bytes (sun_path, less its NUL).
readonly MAX_SOCKET_PATH=107

usage() {
    echo "usage: $0 start|stop BUILD_DIR" >&2
    exit 2
}

# One line saying what failed, then the tail of the log that tells why.
fail() {
    echo "pg_cluster.sh: $1" >&2
    if [ -n "${2:-}" ] && [ -s "$2" ]; then
        echo "--- last lines of $2:" >&2
        tail -n 20 "$2" >&2
    fi
    exit 1
}

# The account the server runs as: the caller, or `nobody` for root.
cluster_user() {
    if [ "$(id -u)" -eq 0 ]; then echo nobody; else id -un; fi
}

# Runs a command as USER, from / so that a working folder that user cannot
# enter does not matter.
run_as() {
    local user=$1
    shift
    if [ "$user" = "$(id -un)" ]; then
        (cd / && "$@")
    else
        (cd / && runuser -u "$user" -- "$@")
    fi
}

as_owner() {
    run_as "$(cluster_user)" "$@"
}

# Environment settings of libpq (PGHOST, PGSERVICE, PGSSLMODE, ...) must not
# redirect the script's own connections.
clear_libpq_environment() {
    local name
    for name in $(compgen -e); do
        case "$name" in PG*) unset "$name" ;; esac
    done
}

# The cluster folder a previous start recorded, if it is one this script made.
recorded_cluster_dir() {
    local pg_dir=$1 dir
    [ -f "$pg_dir/cluster-dir" ] || return 0
    dir=$(<"$pg_dir/cluster-dir")
    case "$dir" in
        "$pg_dir/cluster" | /tmp/tessora-pg.*) echo "$dir" ;;
    esac
}

# Stops the server in DIR (if one runs) and removes DIR, keeping its log.
remove_cluster() {
    local dir=$1 pg_dir=$2 owner
    [ -d "$dir" ] || return 0
    if [ -f "$dir/data/postmaster.pid" ]; then
        owner=$(stat -c %U "$dir/data")
        # pg_ctl runs only as the owner of the data folder.
        if ! run_as "$owner" "$PG_BIN/pg_ctl" stop -D "$dir/data" -m fast -w -t 60 >/dev/null 2>&1; then
            run_as "$owner" "$PG_BIN/pg_ctl" stop -D "$dir/data" -m immediate -w -t 30 >/dev/null 2>&1 || true
        fi
    fi
    [ -f "$dir/server.log" ] && cp "$dir/server.log" "$pg_dir/server.log"
    rm -rf "$dir"
}

stop_cluster() {
    local pg_dir=$1 recorded
    [ -d "$pg_dir" ] || return 0
    recorded=$(recorded_cluster_dir "$pg_dir")
    [ -n "$recorded" ] && remove_cluster "$recorded" "$pg_dir"
    remove_cluster "$pg_dir/cluster" "$pg_dir"
    rm -f "$pg_dir/address" "$pg_dir/cluster-dir"
}

# Whether the cluster's user can make its data and socket in DIR.
usable_cluster_dir() {
    local dir=$1 socket
    socket="$dir/socket/.s.PGSQL.65535"
    [ ${#socket} -le $MAX_SOCKET_PATH ] || return 1
    as_owner test -w "$dir" -a -x "$dir"
}

# Makes the cluster folder owned by the cluster's user, records it, prints it.
make_cluster_dir() {
    local pg_dir=$1 user dir
    user=$(cluster_user)
    dir="$pg_dir/cluster"
    { mkdir -p "$dir" && chown "$user" "$dir"; } || fail "cannot make $dir"
    if ! usable_cluster_dir "$dir"; then
        rm -rf "$dir"
        dir=$(mktemp -d /tmp/tessora-pg.XXXXXXXX) || fail "cannot make a folder under /tmp"
        chown "$user" "$dir"
        usable_cluster_dir "$dir" || fail "$user cannot use $dir for the cluster"
    fi
    echo "$dir" >"$pg_dir/cluster-dir"
    echo "$dir"
}

# A string as a single-quoted value of postgresql.conf.
conf_quoted() {
    echo "'${1//\'/\'\'}'"
}

init_cluster() {
    local dir=$1
    as_owner mkdir -m 0755 "$dir/socket" || fail "cannot make $dir/socket"
    as_owner "$PG_BIN/initdb" -D "$dir/data" -U "$SUPERUSER" -E UTF8 --locale=C \
        --auth=trust --no-sync --no-instructions >"$dir/initdb.log" 2>&1 ||
        fail "initdb failed in $dir/data" "$dir/initdb.log"
    # Trust, and only over the socket and loopback: nothing else may connect.
    # The password role alone must authenticate over loopback.
    as_owner tee "$dir/data/pg_hba.conf" >/dev/null <<EOF || fail "cannot write $dir/data/pg_hba.conf"
local all all trust
host all $PASSWORD_ROLE 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
EOF
    # Durability is worthless in a cluster thrown away after the run.
    as_owner tee -a "$dir/data/postgresql.conf" >/dev/null <<EOF || fail "cannot write $dir/data/postgresql.conf"

listen_addresses = '127.0.0.1'
unix_socket_directories = $(conf_quoted "$dir/socket")
max_connections = 100
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 32MB
EOF
}

# Whether something already listens on 127.0.0.1:PORT.
port_taken() {
    timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null
}

# Starts the server on the first free port from FIRST_PORT up and prints the
# port. Another cluster may take a port between the probe and the bind, so a
# start that fails for a port in use moves on to the next one.
start_server() {
    local dir=$1 port=$FIRST_PORT attempt logged
    for ((attempt = 0; attempt < PORT_ATTEMPTS; attempt++, port++)); do
        port_taken "$port" && continue
        logged=$(stat -c %s "$dir/server.log" 2>/dev/null || echo 0)
        if as_owner "$PG_BIN/pg_ctl" start -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-p $port" >/dev/null 2>&1; then
            echo "$port"
            return 0
        fi
        [[ $(tail -c +$((logged + 1)) "$dir/server.log" 2>/dev/null) == *"Address already in use"* ]] ||
            fail "the server did not start" "$dir/server.log"
    done
    fail "no free port on 127.0.0.1 from $FIRST_PORT to $((port - 1))" "$dir/server.log"
}

start_cluster() {
    local pg_dir=$1 dir port address
    [ -x "$PG_BIN/initdb" ] || fail "PostgreSQL 15 is not installed ($PG_BIN/initdb is missing; run scripts/setup.sh)"
    stop_cluster "$pg_dir"
    mkdir -p "$pg_dir"
    rm -f "$pg_dir/server.log"
    dir=$(make_cluster_dir "$pg_dir")
    init_cluster "$dir"
    port=$(start_server "$dir")
    address="postgresql://$SUPERUSER@127.0.0.1:$port/postgres"
    "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -d "$address" \
        -c "CREATE ROLE $READER LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE" \
        -c "CREATE ROLE $PASSWORD_ROLE LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '$PASSWORD_OF_ROLE'" \
        >"$dir/psql.log" 2>&1 ||
        fail "cannot create the roles $READER and $PASSWORD_ROLE on $address" "$dir/psql.log"
    echo "$address" >"$pg_dir/address"
    echo "PostgreSQL test cluster at $address (in $dir, running as $(cluster_user))"
}

[ $# -eq 2 ] || usage
clear_libpq_environment
case "$1" in
    start)
        mkdir -p "$2"
        start_cluster "$(cd "$2" && pwd)/pg"
        ;;
    stop)
        [ -d "$2" ] || exit 0
        stop_cluster "$(cd "$2" && pwd)/pg"
        ;;
    *) usage ;;
esac
