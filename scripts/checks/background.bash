# Sourced by the checks that start processes in the background (a JACK server, a host): every
# process a check starts goes into STARTED, and the exit stops exactly those, the last started
# first, and removes the work folder, on success, on failure and on an interrupt. The check sets
# CHECK (its name, for its messages) and WORK (its folder; KEEP_WORK=1 leaves it) before sourcing
# this. Named .bash, not .sh, so that the test command does not run it as a check of its own.
STARTED=()
stop_process() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || return 0
    for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    local i
    for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do stop_process "${STARTED[i]}"; done
    if [ -n "${KEEP_WORK:-}" ]; then
        echo "$CHECK: the work folder stays in $WORK"
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
