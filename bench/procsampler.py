#!/usr/bin/env python3
"""Samples processes from /proc at a steady pace, one JSON line per sample.

For each NAME=PID given, a sample holds:
  ticks         utime + stime of the whole process (/proc/PID/stat), in clock ticks; this
                total also counts threads that have ended
  cpu_ns        CPU time summed over the threads (/proc/PID/task/*/schedstat), in
                nanoseconds: the same quantity at a resolution fit for cutting out seconds
  voluntary     voluntary context switches summed over the threads (/proc/PID/task/*/status):
                each is a thread going to sleep, to be woken again later
  involuntary   involuntary context switches summed over the threads: a running thread put
                aside for another, which says more of the machine's load than of the process
  anonymous_kb  Anonymous of /proc/PID/smaps_rollup: private memory that no file backs
                (heap, stacks, copied pages)
  private_kb    Private_Clean + Private_Dirty of /proc/PID/smaps_rollup: every page mapped by
                this process alone, file-backed ones included
  threads       number of threads
  tasks         only for processes named with --threads: each thread's id -> [name, cpu_ns,
                wchar], its name (/proc/PID/task/TID/comm), its CPU time and the bytes it
                handed to write calls (/proc/PID/task/TID/io)
Per-thread figures of a thread that has ended are kept at their last sampled value, so the
sums never go back; what such a thread did after its last sample is lost, a small gap since
the processes measured keep their threads.

Stops after --duration seconds (when given), on SIGTERM or SIGINT, or as soon as a process has gone (exit
status 3, so that the caller notices).
"""

import argparse
import json
import signal
import sys
import time
from pathlib import Path


class Process:
    def __init__(self, name, pid, threads=False):
        self.name = name
        self.pid = pid
        self.threads = threads
        self.last = {}  # thread id -> (cpu_ns, voluntary, involuntary) at its last sample
        self.ended = (0, 0, 0)

    def sample(self):
        """Returns the figures of this sample, or None when the process has gone."""
        proc = Path(f"/proc/{self.pid}")
        try:
            stat = (proc / "stat").read_text()
            rollup = (proc / "smaps_rollup").read_text()
        except (FileNotFoundError, ProcessLookupError):
            return None
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] == "Z":
            return None
        ticks = int(fields[11]) + int(fields[12])

        current = {}
        tasks = {}
        for task in (proc / "task").iterdir():
            try:
                schedstat = (task / "schedstat").read_text().split()
                task_status = (task / "status").read_text()
                if self.threads:
                    tasks[task.name] = [(task / "comm").read_text().strip(), int(schedstat[0]),
                                        field_int((task / "io").read_text(), "wchar")]
            except (FileNotFoundError, ProcessLookupError):
                continue  # ended while being read: counted below as ended
            current[int(task.name)] = (int(schedstat[0]),
                                       field_int(task_status, "voluntary_ctxt_switches"),
                                       field_int(task_status, "nonvoluntary_ctxt_switches"))
        for tid, figures in self.last.items():
            if tid not in current:
                self.ended = tuple(a + b for a, b in zip(self.ended, figures))
        self.last = current
        totals = [ended + sum(v[i] for v in current.values())
                  for i, ended in enumerate(self.ended)]
        # /proc gives memory in kB
        figures = {
            "ticks": ticks,
            "cpu_ns": totals[0],
            "voluntary": totals[1],
            "involuntary": totals[2],
            "anonymous_kb": field_int(rollup, "Anonymous"),
            "private_kb": field_int(rollup, "Private_Clean") + field_int(rollup, "Private_Dirty"),
            "threads": len(current),
        }
        if self.threads:
            figures["tasks"] = tasks
        return figures


def field_int(status, name):
    for line in status.splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--interval", type=float, default=1.0, help="seconds between samples")
    parser.add_argument("--duration", type=float, default=float("inf"),
                        help="seconds to sample (default: until stopped)")
    parser.add_argument("--out", required=True, help="JSON lines file, appended to")
    parser.add_argument("--threads", action="append", default=[], metavar="NAME",
                        help="also keep the figures of each thread of this process")
    parser.add_argument("process", nargs="+", metavar="NAME=PID")
    args = parser.parse_args()

    processes = []
    for spec in args.process:
        name, _, pid = spec.partition("=")
        processes.append(Process(name, int(pid), name in args.threads))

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
