#!/usr/bin/env python3
"""Turns the records of one scripts/bench run into its section of docs/benchmarks.md.

Reads the /proc samples (procsampler.py), the request log of the web servers
(webservers.py) and the strace log of the dead-server phase (stalls.py), computes the
figures and replaces the section headed SECTION in the document, keeping every other
section as it is (the section is added at the end when the document has none yet).
"""

import argparse
import json
import os
import platform
import re
import statistics
import sys
import time
from pathlib import Path

import stalls

SECTION = "## Running monitor beside monit (`scripts/bench`)"
TOOLS = ("tarvik", "monit")
CYCLE_GAP_S = 10.0  # requests further apart than this belong to different web cycles
BEFORE_S = 1.0  # a cycle's span starts this long before its first request...
AFTER_S = 3.0  # ...and ends this long after its last one
CLOCK_TICK_NS = 1e9 / os.sysconf("SC_CLK_TCK")


def read_samples(path):
    with open(path, encoding="utf-8") as records:
        return [json.loads(line) for line in records if line.strip()]


def read_cycles(path, steady):
    """Times of the first and the last request of each tool's web cycles."""
    times = {tool: [] for tool in TOOLS}
    with open(path, encoding="utf-8") as log:
        for line in log:
            parts = line.split(maxsplit=2)
            if len(parts) < 3:
                continue
            tool = "monit" if "monit" in parts[2].lower() else "tarvik"
            times[tool].append(float(parts[0]))
    cycles = {}
    for tool, stamps in times.items():
        groups = []
        for t in sorted(stamps):
            if groups and t - groups[-1][-1] <= CYCLE_GAP_S:
                groups[-1].append(t)
            else:
                groups.append([t])
        cycles[tool] = [(g[0], g[-1]) for g in groups if g[0] >= steady]
    return cycles


def series(samples, tool, key):
    return [(s["t"], s["procs"][tool][key]) for s in samples]


def cycle_spans(cpu, cycles):
    """Sample index pairs enclosing each cycle's span; cycles cut by the run's ends are left out."""
    spans = []
    for first, last in cycles:
        before = [i for i, (t, _) in enumerate(cpu) if t <= first - BEFORE_S]
        after = [i for i, (t, _) in enumerate(cpu) if t >= last + AFTER_S]
        if before and after:
            spans.append((before[-1], after[0]))
    return spans


def idle_rates(samples, tool, spans, steady):
    """CPU in ns per second and context switches per second outside the web cycles."""
    cpu = series(samples, tool, "cpu_ns")
    switches = series(samples, tool, "switches")
    seconds = ns = count = 0.0
    for i in range(len(cpu) - 1):
        if cpu[i][0] < steady:
            continue
        if any(i + 1 > low and i < high for low, high in spans):
            continue
        seconds += cpu[i + 1][0] - cpu[i][0]
        ns += cpu[i + 1][1] - cpu[i][1]
        count += switches[i + 1][1] - switches[i][1]
    if seconds <= 0:
        return None
    return ns / seconds, count / seconds


def cycle_costs(samples, tool, spans, idle_ns_per_s):
    """CPU of each cycle beyond what idling would have cost in the same span, in ms."""
    cpu = series(samples, tool, "cpu_ns")
    costs = []
    for low, high in spans:
        seconds = cpu[high][0] - cpu[low][0]
        used = cpu[high][1] - cpu[low][1]
        costs.append((used - idle_ns_per_s * seconds) / 1e6)
    return costs


def memory_slope(samples, tool, steady):
    """Least-squares slope of RssAnon in kB per hour, with the first and last value."""
    points = [(t, kb) for t, kb in series(samples, tool, "anon_kb") if t >= steady]
    if len(points) < 3:
        return None
    mean_t = statistics.fmean(t for t, _ in points)
    mean_kb = statistics.fmean(kb for _, kb in points)
    spread = sum((t - mean_t) ** 2 for t, _ in points)
    slope = sum((t - mean_t) * (kb - mean_kb) for t, kb in points) / spread
    return slope * 3600.0, points[0][1], points[-1][1]


def ms(value):
    return f"{value:.1f} ms" if abs(value) >= 10 else f"{value:.2f} ms"


def kb(value):
    return f"{value:,}".replace(",", " ") + " kB"


def tool_cells(samples, tool, cycles, steady, checks):
    cpu = series(samples, tool, "cpu_ns")
    spans = cycle_spans(cpu, cycles)
    idle = idle_rates(samples, tool, spans, steady)
    cells = {}
    if idle is None:
        cells["cycle"] = cells["idle"] = "not measured: no idle time sampled"
    else:
        idle_ns, wakeups = idle
        costs = cycle_costs(samples, tool, spans, idle_ns)
        if costs:
            median = statistics.median(costs)
            low, high = min(costs), max(costs)
            cells["cycle"] = (f"{ms(median)} ({ms(median / checks)} a check); median of "
                              f"{len(costs)} cycle{'s' if len(costs) > 1 else ''}"
                              + (f", {ms(low)} to {ms(high)}" if len(costs) > 1 else ""))
        else:
            cells["cycle"] = "not measured: no complete web cycle"
        cells["idle"] = f"{idle_ns / 1e7:.3f} % of a core; {wakeups:.1f} wake-ups a second"
    memory = memory_slope(samples, tool, steady)
    if memory is None:
        cells["memory"] = "not measured: too few samples after the warm-up"
    else:
        slope, first, last = memory
        cells["memory"] = f"{slope:+.0f} kB/h (RssAnon {kb(first)} to {kb(last)})"
    return cells


def cpu_agreement(samples, tool):
    """Thread sums against utime + stime over the run, in ms, and whether they agree."""
    first, last = samples[0]["procs"][tool], samples[-1]["procs"][tool]
    summed = (last["cpu_ns"] - first["cpu_ns"]) / 1e6
    ticked = (last["ticks"] - first["ticks"]) * CLOCK_TICK_NS / 1e6
    tolerance = 2 * CLOCK_TICK_NS / 1e6 + 0.05 * max(summed, ticked)
    return summed, ticked, abs(summed - ticked) <= tolerance


def stall_cell(args):
    if args.stall_problem:
        return f"not measured: {args.stall_problem}"
    result = stalls.analyse(args.trace, args.stall_pid, set(args.dead_ports))
    if result.get("problem"):
        return f"not measured: {result['problem']}"
    worst = max(result["cycles"], key=lambda c: c["stall_ms"])
    count = len(result["cycles"])
    others = sorted((c["stall_ms"] for c in result["cycles"] if c is not worst), reverse=True)
    text = f"{ms(worst['stall_ms'])} ({ms(worst['sync_ms'])} of it in fsync/fdatasync)"
    if count > 1:
        text += f"; worst of {count} cycles, the others {', '.join(ms(v) for v in others)}"
    return text


def machine_facts():
    model = "unknown processor"
    with open("/proc/cpuinfo", encoding="utf-8") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    debian = Path("/etc/debian_version")
    system = f"Debian {debian.read_text().strip()}" if debian.exists() else platform.system()
    return f"{os.cpu_count()} cores ({model}), Linux {platform.release()}, {system}"


def section(args, samples):
    steady = samples[0]["t"] + args.warmup
    cycles = read_cycles(args.requests, steady)
    cells = {tool: tool_cells(samples, tool, cycles[tool], steady, args.checks)
             for tool in TOOLS}
    load_end = os.getloadavg()[0]
    lines = [
        SECTION,
        "",
        f"`{args.command}`, run on {time.strftime('%Y-%m-%d %H:%M %Z')}: {machine_facts()}; "
        f"load average {args.load_start} at the start, {load_end:.2f} at the end. Monitor "
        f"built from `{args.revision}` with the default preset (RelWithDebInfo), "
        f"{args.monit_version}.",
        "",
    ]
    if args.duration < 300:
        lines += [f"Trial run of {args.duration:g} s, shorter than the 300 s these figures "
                  "are meant for: the memory slope and the medians are rough.", ""]
    lines += [
        "| Figure | Tarvik | monit | Goal |",
        "|---|---|---|---|",
        f"| CPU of one web cycle above idle | {cells['tarvik']['cycle']} | "
        f"{cells['monit']['cycle']} | ≤ 10 ms (≤ 1.2 ms a check) |",
        f"| Idle CPU, both windows hidden | {cells['tarvik']['idle']} | "
        f"{cells['monit']['idle']} | ≤ 0.05 %; ≤ 2 wake-ups a second |",
        f"| Anonymous memory growth | {cells['tarvik']['memory']} | "
        f"{cells['monit']['memory']} | < 100 kB/h |",
        f"| Longest event-loop stall in a dead-server cycle | {stall_cell(args)} | - | "
        "≤ 20 ms |",
        "",
    ]
    agreement = []
    for tool in TOOLS:
        summed, ticked, agree = cpu_agreement(samples, tool)
        agreement.append(f"{tool} {summed:.0f} ms against {ticked:.0f} ms"
                         + ("" if agree else ", more apart than tick rounding explains"))
    lines += [
        "How it is measured:",
        "",
        f"- Both watch the same {args.checks} URLs on loopback, served by one quiet process "
        "(`bench/webservers.py`, a tiny static page per port). Tarvik runs hidden, "
        f"offscreen, in XDG folders of its own, and also probes {args.checks} "
        "`tarvik-gateway-peer` processes on loopback every 60 s. monit runs in the "
        "foreground with a control file of its own: `set daemon 50`, one `check host` with "
        "`protocol http` per URL, no web interface.",
        f"- `bench/procsampler.py` reads `/proc` every {args.interval:g} s for "
        f"{args.duration:g} s: CPU as the run time summed over threads "
        "(`/proc/PID/task/*/schedstat`, ns, which over the whole run matches utime + stime "
        "of `/proc/PID/stat`: " + "; ".join(agreement) + "), wake-ups as voluntary + "
        "involuntary context switches summed over `/proc/PID/task/*/status`, and `RssAnon`.",
        f"- The first {args.warmup:g} s are warm-up and left out of every figure.",
        "- Web cycles come from the servers' request log: the User-Agent tells monit's "
        f"requests from Tarvik's, and requests more than {CYCLE_GAP_S:g} s apart belong to "
        "different cycles. A cycle costs the CPU used from the last sample "
        f"{BEFORE_S:g} s before its first request to the first sample {AFTER_S:g} s after "
        "its last, less the idle rate over the same time; a check costs the cycle's CPU divided "
        f"by {args.checks}. Idle is all sampled time outside these spans, so Tarvik's "
        "includes its gateway rounds.",
        "- Memory growth is the least-squares slope of `RssAnon` over the samples, per hour.",
        "- The stall is measured from outside, on a second Tarvik run for "
        f"{args.stall_seconds:g} s whose URLs point at loopback ports bound but not "
        "listening (refused at once), started under `strace -f --seccomp-bpf -ttt -T "
        "-e trace=poll,ppoll,connect,fsync,fdatasync` (only these calls stop the process; "
        "strace gets a higher priority so it answers at once). A stall runs from the end "
        "of one event-loop `poll` of the main thread to the start of the next; the figure "
        f"is the longest that overlaps a cycle, from {stalls.BEFORE_S:g} s before its first "
        f"connect to a dead port to {stalls.AFTER_S:g} s after its last "
        "(`bench/stalls.py`). Each traced call inside a stall adds some tens of µs, so "
        "the figure errs a little high.",
        "",
    ]
    return "\n".join(lines)


def replace_section(document, text):
    if document.exists():
        content = document.read_text(encoding="utf-8")
    else:
        content = "# Benchmarks\n"
    heading = re.compile(r"^## .*$", re.MULTILINE)
    start = content.find(SECTION + "\n")
    if start < 0:
        updated = content.rstrip("\n") + "\n\n" + text
    else:
        following = heading.search(content, start + len(SECTION))
        end = following.start() if following else len(content)
        updated = content[:start] + text + ("\n" + content[end:] if following else "")
    document.write_text(updated, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--samples", required=True)
    parser.add_argument("--requests", required=True)
    parser.add_argument("--trace", help="strace log of the dead-server phase")
    parser.add_argument("--stall-pid", type=int, help="main thread of the traced monitor")
    parser.add_argument("--stall-problem", help="why the stall phase could not be traced")
    parser.add_argument("--stall-seconds", type=float, required=True)
    parser.add_argument("--dead-ports", type=int, nargs="*", default=[])
    parser.add_argument("--duration", type=float, required=True)
    parser.add_argument("--interval", type=float, required=True)
    parser.add_argument("--warmup", type=float, required=True)
    parser.add_argument("--checks", type=int, default=8)
    parser.add_argument("--command", required=True)
    parser.add_argument("--revision", required=True)
    parser.add_argument("--monit-version", required=True)
    parser.add_argument("--load-start", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()

    samples = read_samples(args.samples)
    if len(samples) < 2:
        print("report: fewer than two samples", file=sys.stderr)
        return 1
    text = section(args, samples)
    replace_section(Path(args.doc), text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
