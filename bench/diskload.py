#!/usr/bin/env python3
"""Keeps a disk busy: rewrites one file of --size MB over and over in synchronous writes of
--block KiB (O_DSYNC: each returns once its data is on the disk, as `dd oflag=dsync` does),
at most --rate MB a second, until SIGTERM or SIGINT; then removes the file and prints one
line: "written_MB seconds MB_per_s writes longest_write_ms size_MB block_KiB rate_MB_per_s".

A stream of writes that each wait for the disk keeps its queue of flushes full, which is what
delays another program's own syncs. The rate caps what a disk that takes flushes at once
(one whose host caches them) would otherwise take: some hundreds of MB in half a minute, not
tens of GB, on a machine shared with others.
"""

import argparse
import os
import signal
import sys
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--file", required=True, help="file to write, removed at the end")
    parser.add_argument("--size", type=int, default=256, help="MB the file holds")
    parser.add_argument("--block", type=int, default=64, help="KiB a write")
    parser.add_argument("--rate", type=float, default=16.0, help="MB a second at most")
    args = parser.parse_args()

    stopping = False

    def stop(_signum, _frame):
        nonlocal stopping
        stopping = True

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    block = os.urandom(args.block * 1024)  # not zeros, which a file system may not write
    per_file = args.size * 1024 // args.block
    every = args.block / 1024 / args.rate  # seconds a write at the rate
    writes = 0
    longest = 0.0
    started = time.monotonic()
    fd = os.open(args.file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_DSYNC, 0o600)
    try:
        while not stopping:
            os.lseek(fd, 0, os.SEEK_SET)
            for _ in range(per_file):
                if stopping:
                    break
                before = time.monotonic()
                os.write(fd, block)
                longest = max(longest, time.monotonic() - before)
                writes += 1
                ahead = started + writes * every - time.monotonic()
                if ahead > 0:
                    time.sleep(ahead)
    finally:
        os.close(fd)
        os.unlink(args.file)
    seconds = time.monotonic() - started
    written = writes * args.block / 1024
    print(f"{written:.0f} {seconds:.1f} {written / seconds:.1f} {writes} {longest * 1e3:.0f} "
          f"{args.size} {args.block} {args.rate:g}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
