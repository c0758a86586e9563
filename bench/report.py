#!/usr/bin/env python3
"""Turns the records of one scripts/bench run into its section of docs/benchmarks.md.

Reads the /proc samples of the whole run (procsampler.py), the times of its phases (marks),
the request log of the web servers (webservers.py), the time-stamped output of the gateway
peers and the strace log of the dead-server phase (stalls.py). It computes one table of
figures, the monitor's beside monit's, and replaces the section headed SECTION in the
document, keeping every other section as it is (the section is added at the end when the
document has none yet).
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

SECTION = "## The monitor as users run it, beside monit (`scripts/bench`)"
CYCLE_GAP_S = 10.0  # requests or probes further apart than this belong to different rounds
BEFORE_S = 1.0  # a round's work starts this long before its first request or probe...
AFTER_S = 3.0  # ...and ends this long after its last one
EVALUATION_S = 10.0  # a gateway round is evaluated this long after its probes went out
MEMORY_GOAL_KB = 6 * 1024
FLAT_KB_PER_H = 100.0  # a slope below this is flat
LONG_ENOUGH_S = 1200.0  # a hidden phase shorter than this gives a rough slope


def read_samples(path):
    with open(path, encoding="utf-8") as records:
        return [json.loads(line) for line in records if line.strip()]


def read_marks(path):
    """Phase name -> (start, end), wall-clock seconds."""
    marks = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            name, start, end = line.split()
            marks[name] = (float(start), float(end))
    return marks


def group(stamps):
    """(first, last) of each burst of time stamps, bursts more than CYCLE_GAP_S apart."""
    groups = []
    for t in sorted(stamps):
        if groups and t - groups[-1][1] <= CYCLE_GAP_S:
            groups[-1][1] = t
        else:
            groups.append([t, t])
    return [tuple(g) for g in groups]


def web_cycles(path):
    """Each tool's web cycles, told apart by the User-Agent of their requests."""
    stamps = {"tarvik": [], "monit": []}
    with open(path, encoding="utf-8") as log:
        for line in log:
            parts = line.split(maxsplit=2)
            if len(parts) == 3:
                stamps["monit" if "monit" in parts[2].lower() else "tarvik"].append(float(parts[0]))
    return {tool: group(times) for tool, times in stamps.items()}


def gateway_rounds(paths):
    """(first, last) answered probe of each gateway round, from the peers' stamped lines."""
    stamps = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                stamp, _, text = line.partition(" ")
                if text.startswith("probe for slot") and ": answered" in text:
                    stamps.append(float(stamp))
    return group(stamps)


def round_spans(cycles, rounds):
    """Time spans in which a tool works on its check rounds: each web cycle, and each gateway
    round's probes and, EVALUATION_S later, its evaluation."""
    spans = [(first - BEFORE_S, last + AFTER_S) for first, last in cycles]
    for first, last in rounds:
        spans.append((first - BEFORE_S, last + AFTER_S))
        spans.append((first + EVALUATION_S - BEFORE_S, last + EVALUATION_S + AFTER_S))
    return spans


def overlaps(low, high, spans):
    return any(high > start and low < end for start, end in spans)


def phase_samples(samples, phase):
    start, end = phase
    return [s for s in samples if start <= s["t"] <= end]


def rates(samples, tool, spans=()):
    """CPU (ns a second) and voluntary and all context switches a second over the samples,
    leaving out every interval between two samples that overlaps a span."""
    seconds = ns = voluntary = involuntary = 0.0
    for a, b in zip(samples, samples[1:]):
        if overlaps(a["t"], b["t"], spans):
            continue
        pa, pb = a["procs"][tool], b["procs"][tool]
        seconds += b["t"] - a["t"]
        ns += pb["cpu_ns"] - pa["cpu_ns"]
        voluntary += pb["voluntary"] - pa["voluntary"]
        involuntary += pb["involuntary"] - pa["involuntary"]
    if seconds <= 0:
        return None
    return {"seconds": seconds, "cpu": ns / seconds, "wakeups": voluntary / seconds,
            "switches": (voluntary + involuntary) / seconds}


def cycle_costs(samples, tool, cycles, idle_ns_per_s, avoid):
    """CPU of each web cycle beyond what idling costs in the same time, in ms: from the last
    sample BEFORE_S before its first request to the first sample AFTER_S after its last.
    Cycles cut by the samples' ends, or that meet one of the spans to avoid (another kind of
    round), are left out."""
    costs = []
    for first, last in cycles:
        before = [s for s in samples if s["t"] <= first - BEFORE_S]
        after = [s for s in samples if s["t"] >= last + AFTER_S]
        if not before or not after or overlaps(before[-1]["t"], after[0]["t"], avoid):
            continue
        a, b = before[-1], after[0]
        used = b["procs"][tool]["cpu_ns"] - a["procs"][tool]["cpu_ns"]
        costs.append((used - idle_ns_per_s * (b["t"] - a["t"])) / 1e6)
    return costs


def memory(samples, tool):
    """Largest, first and last Anonymous and Private in kB, and the least-squares slope of
    Anonymous in kB an hour."""
    points = [(s["t"], s["procs"][tool]["anonymous_kb"]) for s in samples]
    mean_t = statistics.fmean(t for t, _ in points)
    mean_kb = statistics.fmean(kb for _, kb in points)
    spread = sum((t - mean_t) ** 2 for t, _ in points)
    slope = sum((t - mean_t) * (kb - mean_kb) for t, kb in points) / spread if spread else 0.0
    return {"largest": max(kb for _, kb in points), "first": points[0][1], "last": points[-1][1],
            "private": max(s["procs"][tool]["private_kb"] for s in samples),
            "slope": slope * 3600.0}


def count(number, thing):
    return f"{number} {thing}{'' if number == 1 else 's'}"


def ms(value):
    return f"{value:.1f} ms" if abs(value) >= 10 else f"{value:.2f} ms"


def percent(ns_per_s):
    return f"{ns_per_s / 1e7:.3f} %"


def mib(kb):
    return f"{kb / 1024:.2f} MiB"


def met(condition):
    return "yes" if condition else "**no**"


def cost_cell(costs, checks):
    if not costs:
        return "not measured: no whole web cycle clear of other rounds", None
    per_check = statistics.median(costs) / checks
    text = f"{ms(per_check)} (median of {count(len(costs), 'cycle')}"
    if len(costs) > 1:
        text += f", {ms(min(costs) / checks)} to {ms(max(costs) / checks)}"
    return text + ")", per_check


def stall_cell(args):
    if args.stall_problem:
        return f"not measured: {args.stall_problem}", None
    result = stalls.analyse(args.trace, args.stall_pid, set(args.dead_ports))
    if result.get("problem"):
        return f"not measured: {result['problem']}", None
    worst = max(result["cycles"], key=lambda c: c["stall_ms"])
    count = len(result["cycles"])
    others = sorted((c["stall_ms"] for c in result["cycles"] if c is not worst), reverse=True)
    text = f"{ms(worst['stall_ms'])} ({ms(worst['sync_ms'])} of it in fsync/fdatasync)"
    if count > 1:
        text += f"; worst of {count} cycles, the others {', '.join(ms(v) for v in others)}"
    return text, worst["stall_ms"]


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


def figures(args):
    samples = read_samples(args.samples)
    marks = read_marks(args.marks)
    hidden = phase_samples(samples, marks["hidden"])
    shown = phase_samples(samples, marks["shown"])
    steady = phase_samples(samples, (marks["hidden"][0], marks["shown"][1]))
    for name, part in (("hidden", hidden), ("shown", shown)):
        if len(part) < 3:
            raise ValueError(f"fewer than three samples in the {name} phase")
    cycles = web_cycles(args.requests)
    rounds = gateway_rounds(args.peer_logs)
    gateway_spans = round_spans([], rounds)
    spans = {"tarvik": round_spans(cycles["tarvik"], rounds),
             "monit": round_spans(cycles["monit"], [])}

    f = {"hidden": {}, "hidden_between": {}, "shown": {}, "shown_between": {}}
    for tool in ("tarvik", "monit"):
        f["hidden"][tool] = rates(hidden, tool)
        f["hidden_between"][tool] = rates(hidden, tool, spans[tool])
    f["shown"]["tarvik"] = rates(shown, "tarvik")
    f["shown_between"]["tarvik"] = rates(shown, "tarvik", spans["tarvik"])
    f["shown"]["Xvfb"] = rates(shown, "Xvfb")
    f["hidden"]["Xvfb"] = rates(hidden, "Xvfb")

    # The monitor's cycles are costed in the hidden phase, where idling is steadiest; monit's
    # over the whole run, since it has no windows.
    f["cost"] = {
        "tarvik": cycle_costs(hidden, "tarvik", cycles["tarvik"],
                              (f["hidden_between"]["tarvik"] or f["hidden"]["tarvik"])["cpu"],
                              gateway_spans),
        "monit": cycle_costs(steady, "monit", cycles["monit"],
                             (rates(steady, "monit", spans["monit"]) or
                              rates(steady, "monit"))["cpu"], ()),
    }
    f["memory"] = {tool: memory(steady, tool) for tool in ("tarvik", "monit")}
    f["memory_hidden"] = {tool: memory(hidden, tool) for tool in ("tarvik", "monit")}
    f["memory_shown"] = memory(shown, "tarvik")
    f["work"] = {
        name: (sum(1 for c in cycles["tarvik"] if marks[name][0] <= c[0] <= marks[name][1]),
               sum(1 for c in cycles["monit"] if marks[name][0] <= c[0] <= marks[name][1]),
               sum(1 for r in rounds if marks[name][0] <= r[0] <= marks[name][1]))
        for name in ("hidden", "shown")}
    f["marks"] = marks
    f["agreement"] = {}
    for tool in ("tarvik", "monit"):
        a, b = steady[0]["procs"][tool], steady[-1]["procs"][tool]
        f["agreement"][tool] = ((b["cpu_ns"] - a["cpu_ns"]) / 1e6,
                                (b["ticks"] - a["ticks"]) * 1e3 / os.sysconf("SC_CLK_TCK"))
    return f


def cpu_cell(whole, between):
    text = f"{percent(whole['cpu'])} of a core over the phase"
    if between:
        text += f" ({percent(between['cpu'])} between rounds)"
    return text


def wakeup_cell(whole, between):
    if not between:
        return f"not measured: no time between rounds; {whole['wakeups']:.1f} over the phase"
    return (f"{between['wakeups']:.1f} between rounds ({between['switches']:.1f} with "
            f"preemptions); {whole['wakeups']:.1f} over the phase")


def memory_cell(whole, hidden, shown=None):
    text = f"{mib(whole['largest'])} at most"
    if shown:
        text += f" (hidden {mib(hidden['last'])}, shown {mib(shown['last'])})"
    text += (f"; {hidden['slope']:+.0f} kB/h over the hidden phase ({hidden['first']} kB to "
             f"{hidden['last']} kB), {whole['last'] - whole['first']:+d} kB over the run; all "
             f"private pages {mib(whole['private'])}")
    return text


def section(args, f):
    hidden_s = f["marks"]["hidden"][1] - f["marks"]["hidden"][0]
    shown_s = f["marks"]["shown"][1] - f["marks"]["shown"][0]
    tarvik_cost, tarvik_per_check = cost_cell(f["cost"]["tarvik"], args.checks)
    monit_cost, monit_per_check = cost_cell(f["cost"]["monit"], args.checks)
    stall_text, stall_ms = stall_cell(args)
    th, tb = f["hidden"]["tarvik"], f["hidden_between"]["tarvik"]
    mh, mb = f["hidden"]["monit"], f["hidden_between"]["monit"]
    ts, tsb = f["shown"]["tarvik"], f["shown_between"]["tarvik"]
    memory_t, memory_m = f["memory"]["tarvik"], f["memory"]["monit"]
    flat = f["memory_hidden"]["tarvik"]["slope"] < FLAT_KB_PER_H
    rough = "" if hidden_s >= LONG_ENOUGH_S else " (a slope over so short a run is rough)"

    rows = [
        ("CPU per check", tarvik_cost, monit_cost, "no more than monit's",
         met(tarvik_per_check is not None and monit_per_check is not None
             and tarvik_per_check <= monit_per_check)
         if tarvik_per_check is not None and monit_per_check is not None else "not measured"),
        ("CPU, hidden in a tray", cpu_cell(th, tb), cpu_cell(mh, mb), "≤ 0.02 % of a core",
         met(th["cpu"] <= 0.02e7)),
        ("Wake-ups a second, hidden", wakeup_cell(th, tb), wakeup_cell(mh, mb),
         "≤ 1 beyond the check rounds themselves",
         met(tb is not None and tb["wakeups"] <= 1.0) if tb else "not measured"),
        ("CPU, main window shown with its banner",
         cpu_cell(ts, tsb) + f"; {ts['wakeups']:.1f} wake-ups a second; the X server "
         f"{percent(f['shown']['Xvfb']['cpu'])} (hidden: {percent(f['hidden']['Xvfb']['cpu'])}, "
         "both with the run's own window checks)",
         "-", "≤ 0.5 %", met(ts["cpu"] <= 0.5e7)),
        ("Private (anonymous) memory",
         memory_cell(memory_t, f["memory_hidden"]["tarvik"], f["memory_shown"]),
         memory_cell(memory_m, f["memory_hidden"]["monit"]), "≤ 6 MB, flat",
         met(memory_t["largest"] <= MEMORY_GOAL_KB and flat) + rough),
        ("Longest event-loop stall, servers dead", stall_text, "-", "≤ 20 ms",
         met(stall_ms <= 20.0) if stall_ms is not None else "not measured"),
    ]
    work = f["work"]
    agreement = "; ".join(f"{tool} {summed:.0f} ms against {ticked:.0f} ms"
                          for tool, (summed, ticked) in f["agreement"].items())
    lines = [
        SECTION,
        "",
        f"`{args.command}`, run on {time.strftime('%Y-%m-%d %H:%M %Z')}: {machine_facts()}; "
        f"load average {args.load_start} at the start, {os.getloadavg()[0]:.2f} at the end. "
        f"Monitor built from `{args.revision}` with the default preset (RelWithDebInfo), "
        f"{args.monit_version}. Hidden phase {hidden_s:.0f} s "
        f"({count(work['hidden'][0], 'web cycle')} of the monitor and {work['hidden'][1]} of "
        f"monit, {count(work['hidden'][2], 'gateway round')}), shown phase {shown_s:.0f} s "
        f"({count(work['shown'][0], 'web cycle')}, {count(work['shown'][2], 'gateway round')}).",
        "",
        "| Figure | Tarvik | monit | Goal | Met? |",
        "|---|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    lines += [
        "",
        "How it is measured:",
        "",
        f"- A virtual X server of its own (`Xvfb`, {args.screen}, 96 DPI, on the first free "
        "display from :61 to :69) with an XEmbed tray (`trayer`) at its top edge. The monitor, "
        "`build/bin/tarvik` copied into a folder of its own so that its logs land there, "
        "starts on it (`QT_QPA_PLATFORM=xcb`) with a bare environment: its own `HOME` and "
        "`XDG_*` folders, no session bus, no speaker.",
        f"- It watches {args.checks} web servers on loopback, served by one quiet process "
        f"(`bench/webservers.py`, a tiny page per port), and probes {args.checks} gateways, "
        "each answered by a `tarvik-gateway-peer` on loopback. monit runs beside it with a "
        "control file of its own: `set daemon 50`, one `check host` with `protocol http` per "
        "URL, no web interface.",
        f"- After {args.warmup:g} s of start-up, the hidden phase: the tray icon has docked, "
        "and every 2 s the run checks that no window of the monitor is on the screen (viewable "
        "and a child of the root window: there is no window manager, and the docked icon's "
        "window is the tray's child). A window there ends the run with no figures. Then the "
        "tray icon is double-clicked, as an operator shows the main window, the pointer moved "
        "off it, and after 10 s the shown phase, with the main window and its scrolling banner "
        "checked on the screen the same way.",
        f"- `bench/procsampler.py` reads `/proc` every {args.interval:g} s from the start: CPU "
        "as the run time summed over threads (`/proc/PID/task/*/schedstat`, ns; over the "
        f"phases it matches utime + stime of `/proc/PID/stat`: {agreement}); wake-ups as "
        "voluntary context switches summed over `/proc/PID/task/*/status`, since each is a "
        "thread going to sleep to be woken again, while involuntary ones are preemptions that "
        "count the machine's other load (shown beside as \"with preemptions\"); memory as "
        "`Anonymous` of `/proc/PID/smaps_rollup` (private memory no file backs), with all "
        "private pages (`Private_Clean` + `Private_Dirty`) beside it.",
        "- Rounds: web cycles come from the servers' request log, told apart by User-Agent; "
        "gateway rounds from the peers' time-stamped lines of answered probes. A round is "
        f"busy from {BEFORE_S:g} s before its first request or probe to {AFTER_S:g} s after "
        f"its last, and a gateway round again around its evaluation {EVALUATION_S:g} s later. "
        "\"Between rounds\" is the sampled time outside these spans; \"over the phase\" is "
        "all of it, rounds included. The CPU goals are judged over the phase, the wake-up "
        "goal between rounds.",
        "- CPU per check: a web cycle costs its CPU from the last sample before its span to "
        "the first after it, less the between-rounds rate over that time, divided by "
        f"{args.checks}; the monitor's are its cycles in the hidden phase that meet no gateway "
        "round, monit's all of its cycles in both phases.",
        "- Memory growth is the least-squares slope of `Anonymous` over the hidden phase, per "
        f"hour; flat means below {FLAT_KB_PER_H:g} kB/h. 6 MB is taken as 6 MiB.",
        "- The stall is measured after the rest, on a second monitor on the same display and "
        f"tray, run for {args.stall_seconds:g} s with its URLs on loopback ports bound but not "
        "listening (refused at once), started under `strace -f --seccomp-bpf -ttt -T "
        "-e trace=poll,ppoll,connect,fsync,fdatasync` (only these calls stop the process; "
        "strace gets a higher priority so it answers at once). A stall runs from the end of "
        "one event-loop `poll` of the main thread to the start of the next; the figure is the "
        f"longest that overlaps a cycle, from {stalls.BEFORE_S:g} s before its first connect "
        f"to a dead port to {stalls.AFTER_S:g} s after its last (`bench/stalls.py`). Each "
        "traced call inside a stall adds some tens of µs, so the figure errs a little high. "
        "Tracing would distort the other figures, hence the second monitor.",
        "",
    ]
    return "\n".join(lines)


def replace_section(document, text, heading=SECTION):
    content = document.read_text(encoding="utf-8") if document.exists() else "# Benchmarks\n"
    start = content.find(heading + "\n")
    if start < 0:
        updated = content.rstrip("\n") + "\n\n" + text
    else:
        following = re.compile(r"^## .*$", re.MULTILINE).search(content, start + len(heading))
        end = following.start() if following else len(content)
        updated = content[:start] + text + ("\n" + content[end:] if following else "")
    document.write_text(updated, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--samples", required=True)
    parser.add_argument("--marks", required=True, help="lines of phase name, start and end")
    parser.add_argument("--requests", required=True)
    parser.add_argument("--peer-logs", nargs="+", required=True)
    parser.add_argument("--trace", help="strace log of the dead-server phase")
    parser.add_argument("--stall-pid", type=int, help="main thread of the traced monitor")
    parser.add_argument("--stall-problem", help="why the stall phase could not be traced")
    parser.add_argument("--stall-seconds", type=float, required=True)
    parser.add_argument("--dead-ports", type=int, nargs="*", default=[])
    parser.add_argument("--interval", type=float, required=True)
    parser.add_argument("--warmup", type=float, required=True)
    parser.add_argument("--checks", type=int, default=8)
    parser.add_argument("--screen", required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--revision", required=True)
    parser.add_argument("--monit-version", required=True)
    parser.add_argument("--load-start", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()

    try:
        text = section(args, figures(args))
    except ValueError as problem:
        print(f"report: {problem}", file=sys.stderr)
        return 1
    replace_section(Path(args.doc), text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
