#!/usr/bin/env python3
"""Turns the records of one scripts/bench --idle run into its section of docs/benchmarks.md.

Reads the /proc samples of the two phases (procsampler.py: the monitor with both windows
hidden, then shown, each beside the X server) and the request log of the web servers, and
replaces the section headed SECTION in the document, keeping every other section as it is
(the section is added at the end when the document has none yet).
"""

import argparse
import os
import re
import sys
import time
from pathlib import Path

from report import CLOCK_TICK_NS, machine_facts, read_samples

SECTION = "## Idle, both windows hidden"
PHASES = ("hidden", "shown")
BANNER_TICKS_A_SECOND = 40  # two banners, one tick every 50 ms each


def figures(samples, process):
    """CPU over the sampled time from utime + stime and from the threads' run time, and
    wake-ups a second, between the first sample and the last."""
    first, last = samples[0], samples[-1]
    seconds = last["t"] - first["t"]
    ticks = last["procs"][process]["ticks"] - first["procs"][process]["ticks"]
    cpu_ns = last["procs"][process]["cpu_ns"] - first["procs"][process]["cpu_ns"]
    switches = last["procs"][process]["switches"] - first["procs"][process]["switches"]
    return {
        "seconds": seconds,
        "ticks": ticks,
        "tick_percent": 100.0 * ticks * CLOCK_TICK_NS / 1e9 / seconds,
        "ms": cpu_ns / 1e6,
        "percent": 100.0 * cpu_ns / 1e9 / seconds,
        "wakeups": switches / seconds,
    }


def web_requests(path, samples):
    """Requests the servers logged between the first sample and the last."""
    start, end = samples[0]["t"], samples[-1]["t"]
    count = 0
    with open(path, encoding="utf-8") as log:
        for line in log:
            parts = line.split(maxsplit=1)
            if parts and start <= float(parts[0]) <= end:
                count += 1
    return count


def cells(phase):
    monitor, server = phase["tarvik"], phase["Xvfb"]
    return (
        f"{monitor['tick_percent']:.3f} % of a core ({monitor['ticks']} ticks of utime + "
        f"stime in {monitor['seconds']:.0f} s); {monitor['ms']:.0f} ms of run time, "
        f"{monitor['percent']:.3f} %",
        f"{monitor['wakeups']:.1f}",
        f"{server['percent']:.3f} % ({server['ticks']} ticks)",
        f"{phase['requests']} requests, {phase['probes']} probes answered",
    )


def section(args, phases):
    tick_ms = CLOCK_TICK_NS / 1e6
    lines = [
        SECTION,
        "",
        f"`{args.command}`, run on {time.strftime('%Y-%m-%d %H:%M %Z')}: {machine_facts()}; "
        f"load average {args.load_start} at the start, {os.getloadavg()[0]:.2f} at the end. "
        f"Monitor built from `{args.revision}` with the default preset (RelWithDebInfo).",
        "",
        "| Windows | Monitor CPU | Wake-ups a second | Xvfb CPU | Work in the sampled time |",
        "|---|---|---|---|---|",
    ]
    for name, title in (("hidden", "both loaded, hidden"), ("shown", "both shown")):
        lines.append(f"| {title} | " + " | ".join(cells(phases[name])) + " |")
    hidden = phases["hidden"]["tarvik"]
    banner_ticks = BANNER_TICKS_A_SECOND * hidden["seconds"]
    lines += [
        "",
        f"The two banners tick {BANNER_TICKS_A_SECOND} times a second in all, also while "
        f"hidden: about {banner_ticks:.0f} ticks in the hidden minute, so a hidden tick costs "
        f"at most {1000 * hidden['ms'] / banner_ticks:.0f} µs of run time (the minute's web "
        "cycle and gateway round are in that figure too).",
        "",
        "How it is measured:",
        "",
        f"- The monitor watches {args.servers} web servers on loopback (`bench/webservers.py`) "
        f"and probes {args.gateways} gateways, each answered by a `tarvik-gateway-peer` on "
        "loopback, on a virtual X server of its own (`Xvfb`, 1600x1200, 96 DPI, "
        "`QT_QPA_PLATFORM=xcb`), in XDG folders of its own. Nobody touches it.",
        "- Hidden: `build/bin/tarvik` as it starts; the gateway window is loaded at start-up "
        "since gateways are configured, and neither window is shown. Shown: "
        "`build/bench/shown_monitor`, the same program with both windows shown after "
        "start-up, side by side, which an operator cannot reach (Show Gateway hides the main "
        "window) but which shows the most the banners can cost: both scroll 20 times a "
        "second.",
        f"- Each phase starts a fresh monitor and samples it after {args.warmup:g} s of "
        f"start-up, every {args.interval:g} s for {args.duration:g} s "
        "(`bench/procsampler.py`): CPU is utime + stime of `/proc/PID/stat`, in ticks of "
        f"{tick_ms:g} ms, and, finer, the run time summed over the threads "
        "(`/proc/PID/task/*/schedstat`); wake-ups are voluntary + involuntary context "
        "switches summed over the threads. The sampled minute holds one web cycle and one "
        "gateway round, so the figures include them.",
        "",
    ]
    return "\n".join(lines)


def replace_section(document, text):
    content = document.read_text(encoding="utf-8") if document.exists() else "# Benchmarks\n"
    start = content.find(SECTION + "\n")
    if start < 0:
        updated = content.rstrip("\n") + "\n\n" + text
    else:
        following = re.compile(r"^## .*$", re.MULTILINE).search(content, start + len(SECTION))
        end = following.start() if following else len(content)
        updated = content[:start] + text + ("\n" + content[end:] if following else "")
    document.write_text(updated, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in PHASES:
        parser.add_argument(f"--{name}", required=True, help=f"samples of the {name} phase")
        parser.add_argument(f"--{name}-probes", type=int, required=True,
                            help=f"probes the peers answered while the {name} phase was sampled")
    parser.add_argument("--requests", required=True)
    parser.add_argument("--servers", type=int, required=True)
    parser.add_argument("--gateways", type=int, required=True)
    parser.add_argument("--duration", type=float, required=True)
    parser.add_argument("--warmup", type=float, required=True)
    parser.add_argument("--interval", type=float, required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--revision", required=True)
    parser.add_argument("--load-start", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()

    phases = {}
    for name in PHASES:
        samples = read_samples(getattr(args, name))
        if len(samples) < 2:
            print(f"idle_report: fewer than two samples of the {name} phase", file=sys.stderr)
            return 1
        phases[name] = {process: figures(samples, process) for process in ("tarvik", "Xvfb")}
        phases[name]["requests"] = web_requests(args.requests, samples)
        phases[name]["probes"] = getattr(args, f"{name}_probes")
    text = section(args, phases)
    replace_section(Path(args.doc), text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
