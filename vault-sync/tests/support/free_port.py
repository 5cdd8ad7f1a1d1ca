#!/usr/bin/env python3
"""Prints a TCP port on 127.0.0.1 that is free at the time of asking.

The port is taken from below the system's range of ephemeral ports: a server started on it some seconds later
(radosgw binds only once its cluster is up) must not find it taken by the local end of some other test's outgoing
connection, which the system picks from that range. Only when no port below the range is free is one from the
range given."""
import random
import socket


def ephemeral_low():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


low = ephemeral_low()
candidates = list(range(10000, low)) if low > 10000 else []
random.shuffle(candidates)
for port in candidates[:500]:
    if free(port):
        print(port)
        break
else:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1])
