#!/usr/bin/env python3
"""Event-loop stalls of the monitor's main thread, read from an strace log.

The log comes from
  strace -f --seccomp-bpf -ttt -T -e trace=poll,ppoll,connect,fsync,fdatasync
so that only these calls stop the traced process. The main thread's event loop waits in
poll (or ppoll) on a set of descriptors that always holds the loop's wake-up descriptor;
between two such waits the thread is busy (or blocked in some other call) and no event is
served. A stall is the time from the end of one event-loop wait to the start of the next.
A poll whose set lacks the wake-up descriptor (a private wait of some library, such as the
X library waiting for a reply) is no event-loop wait: it counts as part of the stall around
it. The wake-up descriptor is the one the main thread spends the most time waiting on: a
monitor at rest makes more short waits for X replies than event-loop waits, but the loop
is where it sleeps.

Web cycles are found from the connect calls to the dead ports (any thread): the calls of
one cycle lie within seconds, cycles 50 seconds apart. The stall of a cycle is the longest
stall that overlaps the time from one second before its first connect to six seconds
(longer than a fetch may last) after its last one. For that stall, the time the main thread
spent in fsync and fdatasync is reported too.

Run alone, it prints the cycles of a log as JSON: stalls.py LOG MAIN_PID DEAD_PORT...
"""

import json
import re
import sys
from collections import Counter

LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)$")
RESUMED = re.compile(r"^<\.\.\. (\w+) resumed>(.*)$")
DURATION = re.compile(r"<(\d+\.\d+)>\s*$")
PORT = re.compile(r"htons\((\d+)\)")
FD = re.compile(r"\{fd=(\d+),")

CYCLE_GAP_S = 20.0
BEFORE_S = 1.0
AFTER_S = 6.0


class Call:
    def __init__(self, tid, name, start, args):
        self.tid = tid
        self.name = name
        self.start = start
        self.args = args
        self.end = start

    def finish(self, rest):
        match = DURATION.search(rest)
        if match:
            self.end = self.start + float(match.group(1))


def read_calls(path):
    """Completed calls in the order they started."""
    calls = []
    pending = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            match = LINE.match(line.rstrip("\n"))
            if not match:
                continue
            tid, start, text = int(match.group(1)), float(match.group(2)), match.group(3)
            resumed = RESUMED.match(text)
            if resumed:
                call = pending.pop((tid, resumed.group(1)), None)
                if call:
                    call.finish(resumed.group(2))
                    calls.append(call)
                continue
            call_match = CALL.match(text)
            if not call_match:
                continue  # signals, exits
            call = Call(tid, call_match.group(1), start, call_match.group(2))
            if text.endswith("<unfinished ...>"):
                pending[(tid, call.name)] = call
            else:
                call.finish(text)
                calls.append(call)
    calls.sort(key=lambda c: c.start)
    return calls


def cycles_of(calls, dead_ports):
    times = [c.start for c in calls
             if c.name == "connect" and (m := PORT.search(c.args)) and int(m.group(1)) in dead_ports]
    cycles = []
    for t in times:
        if cycles and t - cycles[-1][1] <= CYCLE_GAP_S:
            cycles[-1][1] = t
            cycles[-1][2] += 1
        else:
            cycles.append([t, t, 1])
    return cycles


def analyse(path, main_pid, dead_ports):
    """Per dead-server cycle: its longest stall in ms and the fsync time inside it.

    Returns a dict with "cycles" (a list) and, when nothing could be measured, "problem".
    """
    calls = read_calls(path)
    main = [c for c in calls if c.tid == main_pid]
    waits = [c for c in main if c.name in ("poll", "ppoll")]
    if not waits:
        return {"cycles": [], "problem": "no poll or ppoll of the main thread in the trace"}
    waited = Counter()
    for c in waits:
        for fd in set(FD.findall(c.args)):
            waited[fd] += c.end - c.start
    if not waited:
        return {"cycles": [], "problem": "the main thread's polls name no descriptor"}
    wakeup = waited.most_common(1)[0][0]
    loop_waits = [c for c in waits if wakeup in FD.findall(c.args)]
    syncs = [c for c in main if c.name in ("fsync", "fdatasync")]

    stalls = []
    for before, after in zip(loop_waits, loop_waits[1:]):
        stalls.append((before.end, max(after.start, before.end)))

    result = {"cycles": [], "wakeup_fd": int(wakeup)}
    for first, last, connects in cycles_of(calls, dead_ports):
        low, high = first - BEFORE_S, last + AFTER_S
        overlapping = [s for s in stalls if s[1] >= low and s[0] <= high]
        if not overlapping:
            continue
        begin, end = max(overlapping, key=lambda s: s[1] - s[0])
        synced = sum(c.end - c.start for c in syncs if c.start >= begin and c.end <= end)
        result["cycles"].append({
            "start": first,
            "connects": connects,
            "stall_ms": (end - begin) * 1000.0,
            "sync_ms": synced * 1000.0,
        })
    if not result["cycles"]:
        result["problem"] = "no dead-server cycle in the trace"
    return result


def loop_stalls(path, main_pid):
    """Every event-loop stall of the main thread in the log, longest first, as (begin, end)
    times, found as analyse() finds them; with the wake-up descriptor, or a problem.

    Returns (stalls, wakeup_fd, problem)."""
    calls = read_calls(path)
    waits = [c for c in calls if c.tid == main_pid and c.name in ("poll", "ppoll")]
    if not waits:
        return [], None, "no poll or ppoll of the main thread in the trace"
    waited = Counter()
    for c in waits:
        for fd in set(FD.findall(c.args)):
            waited[fd] += c.end - c.start
    if not waited:
        return [], None, "the main thread's polls name no descriptor"
    wakeup = waited.most_common(1)[0][0]
    loop_waits = [c for c in waits if wakeup in FD.findall(c.args)]
    stalls = [(before.end, max(after.start, before.end))
              for before, after in zip(loop_waits, loop_waits[1:])]
    stalls.sort(key=lambda s: s[0] - s[1])
    return stalls, int(wakeup), None

if __name__ == "__main__":
    print(json.dumps(analyse(sys.argv[1], int(sys.argv[2]), {int(p) for p in sys.argv[3:]}),
                     indent=2))
