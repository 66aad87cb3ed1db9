# Sourced by run.sh, test.sh and bench.sh: installs the Debian packages a script needs
# when they are missing, so that a fresh Debian machine needs nothing but the
# repository. Prints one line naming what it installs; without root and
# without sudo it prints the command to run instead and stops.
#
#   need_debian_packages SCRIPT_NAME PACKAGE...

need_debian_packages() {
    local script=$1
    shift
    # Not Debian: nothing to ask apt about; the build says what it misses.
    command -v dpkg-query >/dev/null && command -v apt-get >/dev/null || return 0

    local missing=() package
    for package in "$@"; do
        # "ii " is installed; "un", "rc" and no entry at all are not.
        if [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" != "ii " ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then
            as_root=(sudo)
        else
            echo "$script: needs the Debian packages ${missing[*]}; run as root:" >&2
            echo "    apt-get update && apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
    fi

    echo "$script: installing ${missing[*]} (apt-get)"
    # apt's own chatter goes to a log, shown only when the install fails.
    local log
    log=$(mktemp)
    if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >"$log" 2>&1 ||
        ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >>"$log" 2>&1; then
        tail -n 20 "$log" >&2
        rm -f "$log"
        echo "$script: the install failed; the command was:" >&2
        echo "    ${as_root[*]}${as_root[*]:+ }apt-get update && ${as_root[*]}${as_root[*]:+ }apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    rm -f "$log"
}
