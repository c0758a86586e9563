#!/usr/bin/env python3
"""Turns the records of the history phase of scripts/bench into its section of
docs/benchmarks.md.

Reads the /proc samples of the monitor run with its threads (procsampler.py --threads), the
times of its phases (marks), the servers' request log and the gateway peers' output (to find
the rounds), the monitor's own history database, what history_year printed while it
generated the simulated year, what history_window printed on that year, what history_stall
printed with the disk at rest and under diskload.py's load, and diskload.py's line. Replaces
the section headed SECTION in the document, keeping every other section as it is.
"""

import argparse
import os
import re
import sqlite3
import statistics
import sys
import time
from pathlib import Path

import report

SECTION = "## History of checks (`scripts/bench`)"
CPU_GOAL_MS = 0.1
SIZE_GOAL_MB = 50.0
OPEN_GOAL_MS = 300.0
STALL_GOAL_MS = 20.0


def number(value):
    return f"{value:,}".replace(",", " ")


def fmt_ms(value):
    if value >= 100:
        return f"{value:.0f} ms"
    if value >= 10:
        return f"{value:.1f} ms"
    if value >= 0.1:
        return f"{value:.2f} ms"
    return f"{value:.4f} ms"


def writer_thread(samples, pid):
    """The id of the history writer thread: of the threads other than the main one that bear
    the process's own name (Qt names the threads it starts; the writer is a std::thread),
    the one that wrote the most."""
    first, last = samples[0]["procs"]["tarvik"]["tasks"], samples[-1]["procs"]["tarvik"]["tasks"]
    main_name = last.get(str(pid), [None])[0]
    best, most = None, 0
    for tid, (name, _cpu, wchar) in last.items():
        if tid == str(pid) or name != main_name or tid not in first:
            continue
        wrote = wchar - first[tid][2]
        if wrote > most:
            best, most = tid, wrote
    return best


def recording_cost(args):
    """CPU of the writer thread per check recorded, between two samples that fall outside
    every round, from its first request or probe to its recording (a gateway round's comes
    with its evaluation), so that every round between them was both made and written there."""
    samples = [s for s in report.read_samples(args.samples) if "tarvik" in s["procs"]]
    marks = report.read_marks(args.marks)
    start = min(a for a, _ in marks.values())
    end = max(b for _, b in marks.values())
    cycles = report.web_cycles(args.requests)["tarvik"]
    rounds = report.gateway_rounds(args.peer_logs)
    whole = ([(a - report.BEFORE_S, b + report.AFTER_S) for a, b in cycles] +
             [(a - report.BEFORE_S, b + report.EVALUATION_S + report.AFTER_S) for a, b in rounds])
    quiet = [s for s in report.phase_samples(samples, (start, end))
             if not report.overlaps(s["t"], s["t"], whole)]
    if len(quiet) < 2:
        return {"problem": "no two samples between rounds"}
    first, last = quiet[0], quiet[-1]
    tid = writer_thread([first, last], args.monitor_pid)
    if tid is None:
        return {"problem": "no thread of the monitor wrote the history"}
    cpu_ns = (last["procs"]["tarvik"]["tasks"][tid][1] - first["procs"]["tarvik"]["tasks"][tid][1])
    database = sqlite3.connect(f"file:{args.monitor_history}?mode=ro", uri=True)
    try:
        checks, = database.execute(
            "SELECT count(*) FROM checks WHERE at_ms BETWEEN ? AND ?",
            (int(first["t"] * 1000), int(last["t"] * 1000))).fetchone()
    finally:
        database.close()
    if checks == 0:
        return {"problem": "no check recorded between rounds"}
    web = sum(1 for a, _ in cycles if first["t"] < a < last["t"])
    gateway = sum(1 for a, _ in rounds if first["t"] < a < last["t"])
    return {"per_check": cpu_ns / 1e6 / checks, "checks": checks, "web": web,
            "gateway": gateway, "seconds": last["t"] - first["t"], "cpu_ms": cpu_ns / 1e6}


def year_figures(path, database):
    text = Path(path).read_text(encoding="utf-8")
    figures = {"loads": {}}
    patterns = {
        "summary": r"^(\d+) days: (\d+) rounds, (\d+) checks recorded in ([\d.]+) s "
                   r"\(([\d.]+) s CPU\)",
        "cpu": r"^CPU per recorded check: ([\d.]+) ms",
        "written": r"^written to disk: ([\d.]+) KB per round, ([\d.]+) MB per day",
        "size": r"^database size: ([\d.]+) MB",
        "entries": r"^entries\(\): (\d+) entries in ([\d.]+) ms",
        "export": r"^export of everything: (\d+) check rows, (\d+) hour rows in ([\d.]+) ms",
    }
    for name, pattern in patterns.items():
        found = re.search(pattern, text, re.MULTILINE)
        if not found:
            raise ValueError(f"history_year printed no line for {name}")
        figures[name] = found.groups()
    for found in re.finditer(r"^load\((.*), (\w+)\): ([\d.]+) ms, (\d+) points, (\d+) outages",
                             text, re.MULTILINE):
        figures["loads"].setdefault(found.group(2), []).append(
            (float(found.group(3)), int(found.group(4)), int(found.group(5))))
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        for table in ("checks", "hourly", "outages"):
            figures[table], = connection.execute(f"SELECT count(*) FROM {table}").fetchone()
        low, high = connection.execute("SELECT min(at_ms), max(at_ms) FROM checks").fetchone()
        figures["raw_days"] = (high - low) / 86400000 if low is not None else 0
    finally:
        connection.close()
    return figures


def window_figures(path):
    """What history_window printed: the entry, each step's (to the signal, to the screen,
    painting the chart) times in ms, and the step that overran its limit with the limit in s,
    if one did."""
    figures = {"entry": "", "times": {}, "over": None}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        parts = line.split()
        if parts and parts[0] == "entry":
            figures["entry"] = line[len("entry "):]
        elif len(parts) == 3 and parts[1] == "over":
            figures["over"] = (parts[0], float(parts[2]))
        elif len(parts) == 4:
            figures["times"].setdefault(parts[0], []).append(tuple(map(float, parts[1:])))
    if not figures["entry"]:
        raise ValueError(f"history_window printed nothing in {path}")
    return figures


def step_cell(window, step, detail=True):
    """One step's figure for one entry's window, and its worst time (None when overrun)."""
    entry = window["entry"].split(",")[0]
    samples = window["times"].get(step, [])
    if window["over"] and window["over"][0] == step and not samples:
        return (f"{entry}: more than {window['over'][1]:.0f} s (the bench stopped waiting for "
                "it)"), None
    if not samples:
        return f"{entry}: not measured (an earlier step overran)", None
    screen = [s for _, s, _ in samples]
    text = f"{entry}: {fmt_ms(statistics.median(screen))}"
    signal = statistics.median(g for g, _, _ in samples)
    paint = statistics.median(p for _, _, p in samples)
    parts = f"{fmt_ms(signal)} to `historyShown`, {fmt_ms(paint)} painting the chart"
    if detail and len(screen) == 1:
        text += f" to the screen (1 opening; {parts})"
    elif detail:
        text += (f" to the screen (median of {len(screen)} openings, {fmt_ms(min(screen))} to "
                 f"{fmt_ms(max(screen))}; medians: {parts})")
    else:
        text += f" (median; {fmt_ms(max(screen))} at most)"
    return text, max(screen)


def steps_row(windows, step):
    cells = [step_cell(window, step) for window in windows]
    worst = [w for _, w in cells]
    met = "not measured" if all(w is None for w in worst) else report.met(
        all(w is not None and w <= OPEN_GOAL_MS for w in worst))
    return "; ".join(text for text, _ in cells), met


def stall_figures(path):
    figures, notices = {}, []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        key, _, value = line.partition(" ")
        if key == "notice":
            notices.append(value)
        elif key:
            figures[key] = value
    figures["notices"] = notices
    return figures


def stall_cell(loaded, idle, alone, disk):
    """The text and whether the goal is met: on the longest lateness, and failing that on the
    longest one left once the waits for a processor (the machine's other load) are taken out."""
    worst = loaded["worst_gap"].split()
    longest, own = float(loaded["lateness_max"]), float(loaded["lateness_own_max"])
    text = (f"{fmt_ms(longest)} at most, 99th percentile "
            f"{fmt_ms(float(loaded['lateness_p99']))}, median "
            f"{fmt_ms(float(loaded['lateness_p50']))}; {fmt_ms(own)} at most once the time the "
            f"thread waited for a processor is taken out (the longest gap between ticks: "
            f"{fmt_ms(float(worst[0]))}, of which {fmt_ms(float(worst[4]))} waiting for a "
            f"processor, {fmt_ms(float(worst[2]))} running, {worst[6]} pages read from the "
            f"disk)")
    written, seconds, rate, writes, slowest = disk.split()[:5]
    text += (f"; the disk meanwhile took {written} MB in {seconds} s ({rate} MB/s) in "
             f"{number(int(writes))} synchronous writes, the longest {slowest} ms")
    for label, run in (("Disk at rest", idle), ("The same loop on the loaded disk, recording "
                                                "nothing", alone)):
        text += (f". {label}: {fmt_ms(float(run['lateness_max']))} at most "
                 f"({fmt_ms(float(run['lateness_own_max']))} without waits for a processor), "
                 f"99th percentile {fmt_ms(float(run['lateness_p99']))}")
    if longest <= STALL_GOAL_MS:
        met = report.met(True)
    elif own <= STALL_GOAL_MS:
        met = report.met(False) + " (yes without the waits for a processor)"
    else:
        met = report.met(False)
    return text, met


def recorded_cell(stall):
    handed, recorded = int(stall["checks_handed"]), int(stall["checks_recorded"])
    text = f"{recorded} of {handed} checks recorded"
    if stall["notices"]:
        text += "; the recorder said: " + " / ".join(stall["notices"])
    return text


def section(args):
    cost = recording_cost(args)
    year = year_figures(args.year_output, args.year_database)
    windows = [window_figures(path) for path in args.window]
    idle, loaded = stall_figures(args.stall_idle), stall_figures(args.stall_loaded)
    alone = stall_figures(args.stall_alone)
    disk = Path(args.diskload).read_text(encoding="utf-8").strip()
    disk_mb, block_kib, cap = disk.split()[5:8]
    main_per_check = float(loaded["record_cpu_per_check"])

    if "problem" in cost:
        user_text, user_met = f"not measured: {cost['problem']}", "not measured"
    else:
        total = cost["per_check"] + main_per_check
        user_text = (f"{fmt_ms(total)}: the writer thread {fmt_ms(cost['per_check'])} "
                     f"({cost['cpu_ms']:.2f} ms of CPU for {cost['checks']} checks in "
                     f"{report.count(cost['web'], 'web round')} and "
                     f"{report.count(cost['gateway'], 'gateway round')} over "
                     f"{cost['seconds']:.0f} s), the main thread handing the rounds over "
                     f"{fmt_ms(main_per_check)}")
        user_met = report.met(total <= CPU_GOAL_MS)
    days, rounds, checks, wall_s, cpu_s = year["summary"]
    size_mb = float(year["size"][0])
    store_cpu = float(year["cpu"][0])
    day_text, day_met = steps_row(windows, "open-day")
    year_text, year_met = steps_row(windows, "reopen-year")
    stall_text, stall_met = stall_cell(loaded, idle, alone, disk)

    rows = [
        ("CPU per recorded check, as users run it", user_text, "≤ 0.1 ms", user_met),
        (f"CPU per recorded check, the store alone over the simulated year (`history_year`)",
         f"{fmt_ms(store_cpu)} ({float(cpu_s):.0f} s of CPU, every thread of the process, for "
         f"{number(int(checks))} checks in {number(int(rounds))} rounds)", "≤ 0.1 ms",
         report.met(store_cpu <= CPU_GOAL_MS)),
        ("Database after a simulated year",
         f"{size_mb:.1f} MB ({year['raw_days']:.1f} days of checks, {number(year['hourly'])} "
         f"hourly summaries, {number(year['outages'])} outages)", "< 50 MB",
         report.met(size_mb < SIZE_GOAL_MB)),
        ("History window opening on 24 h", day_text, "≤ 300 ms", day_met),
        ("History window opening on 1 y (shown again after it was hidden on 1 y)", year_text,
         "≤ 300 ms", year_met),
        ("Longest event-loop stall while rounds are recorded on a loaded disk", stall_text,
         "≤ 20 ms", stall_met),
    ]
    loads = []
    for span, label in (("day", "a day"), ("week", "a week"), ("month", "30 days"),
                        ("year", "a year")):
        values = year["loads"].get(span, [])
        if values:
            points = "/".join(sorted({str(p) for _, p, _ in values}))
            loads.append((f"`load()` of {label} ({points} points, up to "
                          f"{max(o for _, _, o in values)} outages)",
                          f"{fmt_ms(min(v for v, _, _ in values))} to "
                          f"{fmt_ms(max(v for v, _, _ in values))}"))
    written_kb, written_day = year["written"]
    check_rows, hour_rows, export_ms = year["export"]
    lines = [
        SECTION,
        "",
        f"`{args.command}`, history phase run on {time.strftime('%Y-%m-%d %H:%M %Z')}: "
        f"{report.machine_facts()}; load average {args.load_start} at its start, "
        f"{os.getloadavg()[0]:.2f} at its end. Built from `{args.revision}` with the default "
        f"preset (RelWithDebInfo). The simulated year was generated {args.year_made}.",
        "",
        "| Figure | Value | Goal | Met? |",
        "|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    lines += [
        "",
        "The window's other steps, to the screen: "
        + "; ".join(f"{label}: " + ", ".join(step_cell(window, step, False)[0]
                                            for window in windows)
                    for step, label in (("reopen-day", "hidden and shown again on 24 h"),
                                        ("switch-year", "from 24 h to 1 y with its button"),
                                        ("switch-day", "from 1 y back to 24 h")))
        + ". The entries: " + "; ".join(window["entry"] for window in windows) + ".",
        "",
        f"While the disk was loaded, the recorder's main-thread part, `record()`, took "
        f"{fmt_ms(float(loaded['record_median']))} a round (median; "
        f"{fmt_ms(float(loaded['record_max']))} at most, "
        f"{fmt_ms(float(loaded['record_own_max']))} without waits for a processor); "
        f"{recorded_cell(loaded)}; the writer finished what waited "
        f"{fmt_ms(float(loaded['flush_at_end']))} after the last round.",
        "",
        "What the simulated year's reads take, and the rest of what `history_year` printed:",
        "",
        "| Figure | Value |",
        "|---|---|",
        f"| generating the year | {float(wall_s):.0f} s ({float(cpu_s):.0f} s of CPU) |",
        f"| written to the disk per round (WAL frames and checkpoints) | {written_kb} KB, "
        f"{written_day} MB a day |",
        f"| `entries()` | {fmt_ms(float(year['entries'][1]))} |",
    ]
    lines += [f"| {name} | {value} |" for name, value in loads]
    lines += [
        f"| CSV export of everything ({number(int(check_rows))} check rows, "
        f"{number(int(hour_rows))} hour rows) | {float(export_ms) / 1000:.1f} s |",
        "",
        "How it is measured:",
        "",
        "- CPU per recorded check, as users run it: the monitor of the phases above (with "
        "`--history-only`, a monitor of its own hidden in the same tray for the same servers "
        "and gateways) records each round into its own database under its `XDG_STATE_HOME`. "
        "`bench/procsampler.py --threads` keeps the CPU time of each of its threads; the "
        "writer is the one thread besides the main one that bears the program's own name (Qt "
        "names the threads it starts) and writes to files. Its CPU between the first and the "
        "last sample that fall between rounds is divided by the checks the database holds for "
        "that time. A checkpoint of the write-ahead log (every thousand pages, some fifty "
        "rounds) or the daily pruning counts only when one falls in the phase. The main "
        "thread's share, `HistoryRecorder::record()` handing the round to the writer, is its "
        "thread CPU time in `history_stall` below.",
        f"- The simulated year: `nice build/bench/history_year 365 FILE`: {days} days of eight "
        "web servers checked every 50 s and eight gateways every 60 s (one server down ten "
        "minutes every six hours, one gateway down an hour a week, two entries failing one or "
        "two checks in a hundred), written through the history writer thread with a "
        "transaction per round and daily pruning, then read back as the history window reads "
        "it. Its CPU is that of every thread of the process, simulation included: the store "
        "alone, without the monitor's own work. The year is made once and kept in a folder "
        "for the bench's temporary files (`${TMPDIR:-/tmp}/tarvik-bench-year`), under a name "
        "made from the generator's executable, so that a later run reuses it until the "
        "generator or the store is built anew (`--fresh-year` makes it again).",
        "- The history window: `build/bench/history_window` on the bench's Xvfb "
        "(`QT_QPA_PLATFORM=xcb`, no window manager), reading a copy of the year's file "
        "(in the page cache, since it was just copied: a first opening after a reboot also "
        "reads the disk) through `SqliteHistorySource`, with its clock at the year's last "
        "check. Each round makes a new source and a new window, as the first History... of a "
        "session does, and shows it with `showEntryOf()`, as the entry's menu does; the time "
        "runs from that call to the "
        "chart on the screen: `historyShown()` for the entry and span, then a paint of the "
        "chart, the end of that paint's flush to the X server, and a round trip to the "
        "server. Painting the chart is the time its paint events took after the signal. "
        "A window opens on 24 h; it opens on 1 y when it was hidden while on 1 y, so "
        "that figure is a window switched to 1 y with its button, hidden and shown again.",
        f"- The stall: `build/bench/history_stall`, whose main thread runs a Qt event loop with "
        f"a 1 ms timer (`Qt::PreciseTimer`) while a `HistoryRecorder` records a round of eight "
        f"web checks every {loaded['pace_ms']} ms (simulated times 50 s apart, going on from "
        f"the year's end) into a copy of the year's file. Lateness is each gap between ticks "
        f"less 1 ms; each gap's running and run-queue time come from "
        f"`/proc/thread-self/schedstat`, which tells a tick delayed by other processes on the "
        f"shared processors from one the thread itself waited for. {loaded['seconds']} s "
        f"with `bench/diskload.py` rewriting a file of {disk_mb} MB in the same folder in "
        f"synchronous writes of {block_kib} KiB (`O_DSYNC`, as `dd oflag=dsync` writes) at "
        f"most {cap} MB/s, started 3 s "
        f"before; then {alone['seconds']} s of the same loop recording nothing, on the same "
        f"loaded disk, to tell what the machine alone does to it; then the file is removed. "
        f"The disk at rest: {idle['seconds']} s before that. Pages read from the disk are the "
        f"main thread's major page faults (`/proc/thread-self/stat`).",
        "",
        "What keeps a round's writes small: 1 KiB pages (a round dirties about twenty: the "
        "checks table's last page, the eight entries' pages of the checks index, the hour's "
        "summaries, which are keyed by hour first and so share a page, the entries table), and "
        "`synchronous=NORMAL` in WAL mode, which forces nothing to disk at a commit. With 4 KiB "
        "pages and summaries keyed by entry first a round wrote 64 KB.",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--samples", required=True)
    parser.add_argument("--marks", required=True, help="lines of phase name, start and end")
    parser.add_argument("--requests", required=True)
    parser.add_argument("--peer-logs", nargs="+", required=True)
    parser.add_argument("--monitor-pid", type=int, required=True)
    parser.add_argument("--monitor-history", required=True, help="the monitor's database")
    parser.add_argument("--year-output", required=True, help="what history_year printed")
    parser.add_argument("--year-database", required=True)
    parser.add_argument("--year-made", required=True, help="when and under what load")
    parser.add_argument("--window", nargs="+", required=True,
                        help="what history_window printed, one file per entry")
    parser.add_argument("--stall-idle", required=True)
    parser.add_argument("--stall-loaded", required=True)
    parser.add_argument("--stall-alone", required=True,
                        help="history_stall recording nothing, on the loaded disk")
    parser.add_argument("--diskload", required=True, help="what diskload.py printed")
    parser.add_argument("--command", required=True)
    parser.add_argument("--revision", required=True)
    parser.add_argument("--load-start", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()

    try:
        text = section(args)
    except (ValueError, KeyError, OSError, sqlite3.Error) as problem:
        print(f"history_report: {problem!r}", file=sys.stderr)
        return 1
    report.replace_section(Path(args.doc), text, SECTION)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
