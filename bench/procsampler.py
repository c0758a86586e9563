#!/usr/bin/env python3
"""Samples processes from /proc at a steady pace, one JSON line per sample.

For each NAME=PID given, a sample holds:
  ticks    utime + stime of the whole process (/proc/PID/stat), in clock ticks; this total
           also counts threads that have ended
  cpu_ns   CPU time summed over the threads (/proc/PID/task/*/schedstat), in nanoseconds:
           the same quantity at a resolution fit for cutting out a few seconds
  switches voluntary + involuntary context switches summed over the threads
           (/proc/PID/task/*/status): how often the process went to sleep or was put aside
  anon_kb  RssAnon (/proc/PID/status)
  threads  number of threads
Per-thread figures of a thread that has ended are kept at their last sampled value, so the
sums never go back; what such a thread did after its last sample is lost, a small gap since
the processes measured keep their threads.

Stops after --duration seconds, on SIGTERM or SIGINT, or as soon as a process has gone (exit
status 3, so that the caller notices).
"""

import argparse
import json
import signal
import sys
import time
from pathlib import Path


class Process:
    def __init__(self, name, pid):
        self.name = name
        self.pid = pid
        self.last = {}  # thread id -> (cpu_ns, switches) at its last sample
        self.ended_ns = 0
        self.ended_switches = 0

    def sample(self):
        """Returns the figures of this sample, or None when the process has gone."""
        proc = Path(f"/proc/{self.pid}")
        try:
            stat = (proc / "stat").read_text()
            status = (proc / "status").read_text()
        except (FileNotFoundError, ProcessLookupError):
            return None
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] == "Z":
            return None
        ticks = int(fields[11]) + int(fields[12])
        anon_kb = field_int(status, "RssAnon")  # /proc gives it in kB

        current = {}
        for task in (proc / "task").iterdir():
            try:
                schedstat = (task / "schedstat").read_text().split()
                task_status = (task / "status").read_text()
            except (FileNotFoundError, ProcessLookupError):
                continue  # ended while being read: counted below as ended
            switches = field_int(task_status, "voluntary_ctxt_switches") + field_int(
                task_status, "nonvoluntary_ctxt_switches")
            current[int(task.name)] = (int(schedstat[0]), switches)
        for tid, (cpu_ns, switches) in self.last.items():
            if tid not in current:
                self.ended_ns += cpu_ns
                self.ended_switches += switches
        self.last = current
        return {
            "ticks": ticks,
            "cpu_ns": self.ended_ns + sum(v[0] for v in current.values()),
            "switches": self.ended_switches + sum(v[1] for v in current.values()),
            "anon_kb": anon_kb,
            "threads": len(current),
        }


def field_int(status, name):
    for line in status.splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--interval", type=float, default=1.0, help="seconds between samples")
    parser.add_argument("--duration", type=float, required=True, help="seconds to sample")
    parser.add_argument("--out", required=True, help="JSON lines file, appended to")
    parser.add_argument("process", nargs="+", metavar="NAME=PID")
    args = parser.parse_args()

    processes = []
    for spec in args.process:
        name, _, pid = spec.partition("=")
        processes.append(Process(name, int(pid)))

    stopping = False

    def stop(_signum, _frame):
        nonlocal stopping
        stopping = True

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    started = time.monotonic()
    due = started
    with open(args.out, "a", encoding="utf-8") as out:
        while not stopping:
            record = {"t": time.time(), "procs": {}}
            for process in processes:
                figures = process.sample()
                if figures is None:
                    print(f"procsampler: {process.name} (pid {process.pid}) has gone",
                          file=sys.stderr)
                    return 3
                record["procs"][process.name] = figures
            out.write(json.dumps(record) + "\n")
            out.flush()
            if time.monotonic() - started >= args.duration:
                return 0
            # Keeps to the pace even when a sample came late on a busy machine.
            due += args.interval
            while due < time.monotonic():
                due += args.interval
            time.sleep(max(0.0, min(due, started + args.duration) - time.monotonic()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
