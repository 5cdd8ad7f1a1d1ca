#!/usr/bin/env bash
# Installs the system packages that are missing. Idempotent: packages already present are left alone, and apt is only
# asked when something is missing.
#
#   scripts/install-deps.sh            what building and running the program needs (scripts/run.sh)
#   scripts/install-deps.sh --tests    that, plus what the tests, their servers and the benchmark need (scripts/test.sh)
set -euo pipefail

PROGRAM_PACKAGES=(
  # toolchain
  build-essential cmake pkgconf ninja-build ca-certificates
  # host: web-view shell and platform services
  libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev libsecret-1-dev libglib2.0-bin
  # embedded interface files
  brotli libbrotli-dev
  # sync library
  nlohmann-json3-dev libsodium-dev libargon2-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libpugixml-dev libdtl-dev
  # interface build
  nodejs npm
)

TEST_PACKAGES=(
  # test frameworks
  libgtest-dev libgmock-dev librapidcheck-dev
  # crypto fixtures and gzip interoperability: the reference argon2 tool and Python's gzip
  argon2 python3
  # the test servers' start scripts talk to them with curl
  curl
  # S3-compatible server that checks signatures, run on loopback by the store tests (moto comes with Python)
  radosgw ceph-mon ceph-osd ceph-common
  # self-signed certificates for the HTTPS verification tests
  openssl
  # the sync benchmark's side-by-side peer
  rclone
  # end-to-end: display, session bus, keyring, web driver, input
  xvfb xauth xdotool x11-utils webkit2gtk-driver dbus gnome-keyring libsecret-tools
  # end-to-end: reading the clipboard the program wrote
  xclip
  # end-to-end: the backtrace of a program that crashed under a test
  gdb
)

case "${1:-}" in
  "") packages=("${PROGRAM_PACKAGES[@]}") ;;
  --tests) packages=("${PROGRAM_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  # npm and nodejs may come from outside Debian on a developer machine: accept them when they are on the PATH.
  if [[ "$p" == nodejs || "$p" == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
