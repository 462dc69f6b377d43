# shellcheck shell=bash
# What quelp's scripts share (.ci/run, packaging/release and
# packaging/check-release source it): the tables they read, and the one
# exit trap that undoes what a script set up, whichever way it ends: at its
# end, at a failing command (set -e), or stopped by SIGINT, SIGTERM or
# SIGHUP. packaging/check-cleanup checks the trap.
#
# What a script sets up through these, and the trap undoes:
#   make_scratch                 a temporary folder, $scratch: removed
#   start_job NAME LOG COMMAND   a command in the background: stopped, with
#                                all it started
#   install_package DEB          a Debian package installed: removed
#
# The tables, each read into arrays of one entry a row, in its order:
#   read_cpus        packaging/cpus: cpu_preset, cpu_debian, cpu_triple, cpu_qemu
#   read_tools NEEDS packaging/tools, the rows NEEDS needs: tool_package, tool_shows

quelp_packaging=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# --- The exit trap and what it undoes

scratch=
job_names=()
job_logs=()
job_ids=()
installed_packages=()

undo_at_exit() {
  set +e
  stop_jobs
  remove_installed_packages >/dev/null 2>&1
  if [ -n "$scratch" ]; then
    rm -rf "$scratch"
  fi
}
trap undo_at_exit EXIT
# A signal ends the script by exit, and so through the trap above.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Makes $scratch, an empty temporary folder only its owner can enter.
make_scratch() {
  scratch=$(mktemp -d)
}

# Runs COMMAND (a program or a shell function, with its arguments) in the
# background, its output and errors in the file LOG, its input empty.
# The job is a process group of its own, which job control gives it as it
# starts (set -m, on for that start alone), so that stop_jobs stops it
# whole, with its builds and emulators; and Ctrl-C at the terminal, which
# reaches the foreground's group alone, leaves it to the trap. NAME names
# it where it fails ("the aarch64 workflow").
start_job() {
  local name=$1 log=$2 job=${#job_names[@]}
  shift 2
  set -m
  "$@" </dev/null >"$log" 2>&1 &
  set +m
  job_names[job]=$name
  job_logs[job]=$log
  job_ids[job]=$!
}

# Waits for every job not yet waited for; each that failed has its log
# shown and is named. Fails where one did.
wait_jobs() {
  local i failed=0
  for i in "${!job_ids[@]}"; do
    if ! wait "${job_ids[$i]}"; then
      cat "${job_logs[$i]}"
      echo "${job_names[$i]} failed; its log is ${job_logs[$i]}" >&2
      failed=1
    fi
    unset "job_ids[$i]"
  done
  [ "$failed" = 0 ]
}

# Stops every job not yet waited for, then waits for each to end: the
# whole process group of each, and every process descended from it that
# has left the group (the tests' harness gives each program it runs a
# session of its own, away from the terminal).
stop_jobs() {
  local id descendants
  for id in "${job_ids[@]}"; do
    mapfile -t descendants < <(descendants_of "$id")
    kill -TERM -- "-$id" "${descendants[@]}" 2>/dev/null
  done
  for id in "${job_ids[@]}"; do
    wait "$id" 2>/dev/null
  done
  job_ids=()
}

# The processes descended from the process PID, one a line.
descendants_of() {
  ps -e -o pid= -o ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END {
      for (pid in parent) {
        for (up = parent[pid]; up in parent && up != root; up = parent[up]) {}
        if (up == root) print pid
      }
    }'
}

# Installs the package DEB with dpkg; the exit removes it again, even where
# the install itself fails halfway.
install_package() {
  installed_packages+=("$(dpkg-deb --field "$1" Package)")
  dpkg -i "$1"
}

# Removes every package install_package installed.
remove_installed_packages() {
  local name
  for name in "${installed_packages[@]}"; do
    dpkg -r "$name"
  done
  installed_packages=()
}

# --- The tables: a row a line, its columns parted by spaces; a line that
# starts with # is a comment.

read_cpus() {
  local preset debian triple qemu
  cpu_preset=() cpu_debian=() cpu_triple=() cpu_qemu=()
  while read -r preset debian triple qemu _; do
    case $preset in
    '#'* | '') continue ;;
    esac
    cpu_preset+=("$preset")
    cpu_debian+=("$debian")
    cpu_triple+=("$triple")
    cpu_qemu+=("$qemu")
  done <"$quelp_packaging/cpus"
}

# NEEDS is ci (every row but the optional ones: CI makes the release too)
# or release.
read_tools() {
  local package shows needs
  tool_package=() tool_shows=()
  while read -r package shows needs _; do
    case $package in
    '#'* | '') continue ;;
    esac
    if [ "$needs" = release ] || { [ "$1" = ci ] && [ "$needs" = ci ]; }; then
      tool_package+=("$package")
      tool_shows+=("$shows")
    fi
  done <"$quelp_packaging/tools"
}

# Whether SHOWS, a command or an absolute path of packaging/tools, is there.
tool_present() {
  case $1 in
  /*) [ -e "$1" ] ;;
  *) command -v "$1" >/dev/null ;;
  esac
}
