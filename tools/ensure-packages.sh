#!/bin/sh
# Makes sure the Debian packages named as arguments are installed: as root it
# installs the missing ones with apt-get, otherwise it prints the command that
# would and fails. After --optional, the packages are ones that some tests
# skip without: as root they are installed all the same, and otherwise, or
# where apt-get cannot install them, the command is printed and nothing fails.
#
# Another apt-get or dpkg on the machine (an upgrade of its own, a second
# build) holds apt's locks for a while: apt-get waits for them, up to
# lock_wait seconds, instead of failing at once.
lock_wait=300

optional=false
if [ "${1-}" = --optional ]; then
  optional=true
  shift
fi

missing=""
for pkg in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0

# Says which command installs the missing packages; fails unless they are
# optional.
tell_how() {
  if $optional; then
    echo "The tests that need$missing are skipped; install with:  sudo apt-get install -y$missing" >&2
    exit 0
  fi
  echo "Install them with:  sudo apt-get install -y$missing" >&2
  exit 1
}

# apt's lock timeout covers the lock of dpkg that apt-get install takes, but
# apt-get update fails at once on the lock of the package lists: that one is
# waited for here, by trying again while another apt-get holds it.
update_lists() {
  waited=0
  while :; do
    if errors=$(LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_wait" update -qq 2>&1 >/dev/null); then
      [ -z "$errors" ] || printf '%s\n' "$errors" >&2
      return 0
    fi
    case $errors in
      *"Could not get lock"*) [ "$waited" -lt "$lock_wait" ] ;;
      *) false ;;
    esac || {
      printf '%s\n' "$errors" >&2
      return 1
    }
    [ "$waited" = 0 ] && echo "Waiting for another apt-get to finish with the package lists"
    sleep 5
    waited=$((waited + 5))
  done
}

if [ "$(id -u)" = 0 ]; then
  echo "Installing missing packages:$missing"
  export DEBIAN_FRONTEND=noninteractive
  update_lists && apt-get -o DPkg::Lock::Timeout="$lock_wait" install -y -qq $missing >/dev/null || {
    echo "apt-get could not install:$missing" >&2
    $optional && tell_how
    exit 1
  }
else
  echo "Missing packages:$missing" >&2
  tell_how
fi
