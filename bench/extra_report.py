#!/usr/bin/env python3
"""Turns the records of the ping, speaker, start-up and package phases of scripts/bench into
their sections of docs/benchmarks.md, one each.

Each subcommand reads what its phase wrote to the run's folder and replaces its own section
of the document, keeping every other section as it is:

  ping      the lines of bench/ping_echo for each way out of the monitor's echo, and the
            round trip and wall time of each run of "ping -c 1 -n"
  speaker   the times bench/speak_writes wrote each request, and the times its voice
            (bench/voice_stamp) started for each sentence
  startup   for each start, when it began, when the last poll that failed began and when
            the first that succeeded ended
  package   the package's file, contents and fields, monit's installed package, and the
            resident memory read from /proc of both programs running
  machine   the load averages and the processors' time by kind, noted every 10 s over a
            whole run
"""

import argparse
import os
import re
import statistics
import sys
import time
from pathlib import Path

import report

SECTIONS = {
    "ping": "## The manual ping beside ping (`scripts/bench`)",
    "speaker": "## The speaker's delay (`scripts/bench`)",
    "startup": "## Start-up to the tray icon, beside monit (`scripts/bench`)",
    "package": "## The package's footprint, beside monit's (`scripts/bench`)",
    "machine": "## The machine during the last whole run (`scripts/bench`)",
}


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, round(share * (len(ordered) - 1))))]


def dur(value_ms):
    """A time given in ms, in µs below a millisecond."""
    if abs(value_ms) >= 1:
        return report.ms(value_ms)
    micros = value_ms * 1000
    return f"{micros:.1f} µs" if abs(micros) < 100 else f"{micros:.0f} µs"


def spread(values):
    """Median, 99th percentile and worst of values in ms, as text."""
    return (f"median {dur(statistics.median(values))}, 99th percentile "
            f"{dur(percentile(values, 0.99))}, worst {dur(max(values))}")


def header(args, phase):
    end_load = " ".join(Path("/proc/loadavg").read_text().split()[:3])
    when = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    return (f"`{args.command}`, {phase} run on {when}: {report.machine_facts()}; load average "
            f"{args.load_start} at its start, {end_load} at its end (1, 5 and 15 minutes; "
            f"other work shared the machine). Built from `{args.revision}` with the default "
            f"preset (RelWithDebInfo).")


def phase_section(args, key, phase, table, how):
    """A phase's section: its title, the run it comes from, its table and how it is measured."""
    return "\n".join([SECTIONS[key], "", header(args, phase), "", *table, "", how, ""])


def ping_section(args):
    kinds = {}
    runs = []
    messages = {}
    for line in Path(args.records).read_text().splitlines():
        parts = line.split()
        if parts[0] == "ping":
            rtt = None if parts[1] == "-" else float(parts[1])
            runs.append((rtt, (float(parts[3]) - float(parts[2])) * 1000))
        elif parts[1] == "echo":
            kinds.setdefault(parts[0], []).append(
                (float(parts[2]) / 1000, int(parts[3]), int(parts[4]), parts[5]))
        elif parts[1] == "messages":
            messages[parts[0]] = int(parts[2])
    if not runs or not kinds:
        raise ValueError("no echoes recorded")
    names = {"automatic": "the automatic choice, as the monitor makes it",
             "datagram": "an ICMP datagram socket alone",
             "raw": "a raw socket alone",
             "program": "the system's ping program alone"}
    rows = []
    for kind in ("automatic", "datagram", "raw", "program"):
        echoes = kinds.get(kind, [])
        if not echoes:
            rows.append((f"`PingHost`, {names[kind]}", "not measured", "-"))
            continue
        ok = [e for e in echoes if e[2] == 0 and e[1] >= 0]
        paths = sorted({e[3] for e in echoes})
        reported = {}
        for e in ok:
            reported[e[1]] = reported.get(e[1], 0) + 1
        shown = ", ".join(f"{v} ms {n} times" for v, n in sorted(reported.items()))
        walls = [e[0] for e in echoes]
        rows.append((f"`PingHost`, {names[kind]} (left by {', '.join(paths)})",
                     f"{spread(walls)}; the first {dur(walls[0])}; "
                     f"{len(ok)} of {len(echoes)} answered, {messages.get(kind, 0)} messages",
                     f"{shown or 'none'}"))
    rtts = [r for r, _ in runs if r is not None]
    walls = [w for _, w in runs]
    rows.append(("`ping -c 1 -n 127.0.0.1`, the whole command",
                 f"{spread(walls)}; {len(rtts)} of {len(runs)} answered",
                 f"{spread(rtts) if rtts else 'none'} (what it printed as rtt)"))
    table = ["| Echo | Wall time of each call | Round trip it reported |", "|---|---|---|"]
    table += [f"| {a} | {b} | {c} |" for a, b, c in rows]
    return phase_section(
        args, "ping", "ping phase", table,
        f"How it is measured: {args.count} echoes of each kind, one after the other, to "
        "127.0.0.1 inside a network namespace the run makes (`unshare --net`, its loopback "
        "brought up, nothing else in it), whose `net.ipv4.ping_group_range` admits every "
        "group, as Debian's default does, so that the datagram socket the monitor tries first "
        "can be opened; the machine's own namespace is left as it is. `build/bench/ping_echo` "
        "calls the monitor's `PingHost` with the program's echo service (`LinuxIcmpEcho`, "
        "with the path given or the automatic choice) and socket library, as the manual ping "
        "panel does, and times each call on a steady clock; the round trip it reported is the "
        "echo's `RoundTripTime`, in whole milliseconds as the panel shows it. `ping -c 1 -n` "
        "runs as many times from the same shell, timed from before its start to after its end "
        "(the shell's fork included), with the average rtt it printed.")


def speaker_section(args):
    writes = {}
    for line in Path(args.writes).read_text().splitlines():
        parts = line.split()
        if parts and parts[0] == "write":
            writes[int(parts[1])] = (float(parts[2]), float(parts[3]))
    voiced = {}
    for line in Path(args.voice).read_text().splitlines():
        match = re.match(r"^(\d+\.\d+) Bench request (\d+)$", line)
        if match:
            voiced.setdefault(int(match.group(2)), float(match.group(1)))
    output = Path(args.speaker_output).read_text()
    missed = sum(int(n) for n in re.findall(r"^missed (\d+) requests", output, re.MULTILINE))
    matched = sorted(set(writes) & set(voiced))
    if not matched:
        raise ValueError("no request was voiced")
    from_start = [(voiced[n] - writes[n][0]) * 1000 for n in matched]
    from_end = [(voiced[n] - writes[n][1]) * 1000 for n in matched]
    write_ms = [(writes[n][1] - writes[n][0]) * 1000 for n in writes]
    worst = max(matched, key=lambda n: voiced[n] - writes[n][0])
    rows = [
        ("From the start of the write (`Speak()` called) to the voice's start",
         f"{spread(from_start)} (request {worst} of {len(writes)})"),
        ("From the end of the write (the file replaced, `Speak()` returned) to the voice's "
         "start", spread(from_end)),
        ("The write itself (`Speak()`: the serial read, the file written, flushed and renamed)",
         spread(write_ms)),
        ("Requests said", f"{len(matched)} of {len(writes)}; {missed} reported missed"),
    ]
    table = ["| Figure | Value |", "|---|---|"] + [f"| {a} | {b} |" for a, b in rows]
    return phase_section(
        args, "speaker", "speaker phase", table,
        f"How it is measured: `build/bin/tarvik-speaker --command build/bench/voice_stamp -- "
        f"FILE`, with an XDG_CONFIG_HOME of its own and no session bus, watches the settings "
        f"file that `build/bench/speak_writes` writes {len(writes)} requests to, one every "
        f"{args.gap_ms} ms, each a sentence naming its request: `Speak()` of the monitor on "
        "its settings store (`IniSettingsStore`: the sentence in `SayThis` and the serial "
        "raised in `SayThisSerial` in one replacement of the file, forced to the disk before "
        "the rename). A first request, written before the speaker starts, makes the file as "
        "a running monitor has it; the speaker does not say it. The voice is a small program "
        "that reads the wall clock as its first act and appends it with the sentence to "
        "FILE, so the delay is the speaker's reading of the file and its start of the voice "
        "(a fork and an exec), as it would start a real one. The write's times are the wall "
        "clock before and after `Speak()`.")


def startup_section(args):
    starts = {"tarvik": [], "monit": []}
    for line in Path(args.starts).read_text().splitlines():
        tool, _, start, polled, end = line.split()
        starts[tool].append(((float(end) - float(start)) * 1000,
                             (float(end) - float(polled)) * 1000))
    if not starts["tarvik"]:
        raise ValueError("no start recorded")
    rows = []
    for tool, what in (("tarvik", "to its tray icon docked in the tray"),
                       ("monit", "to its first answer to `monit status`")):
        times = [t for t, _ in starts[tool]]
        if not times:
            rows.append((tool, what, "not measured", "-"))
            continue
        polls = [p for _, p in starts[tool]]
        rows.append((tool, what, f"median {dur(statistics.median(times))}, worst "
                     f"{dur(max(times))}, best {dur(min(times))} "
                     f"(each of {len(times)}: "
                     f"{', '.join(dur(t) for t in times)})",
                     f"{dur(statistics.median(polls))} (worst {dur(max(polls))})"))
    table = ["| Program | From its start | Time | One poll, the last one (the figure's slack) |",
             "|---|---|---|---|"] + [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in rows]
    return phase_section(
        args, "startup", "start-up phase", table,
        "How it is measured: the monitor is started as in the phases above (a copy of "
        "`build/bin/tarvik`, a bare environment, settings for the 8 web servers and 8 "
        "gateways) on the run's Xvfb with `trayer`, each time with new, empty home and XDG "
        "folders, so that nothing of an earlier start is found; the clock runs from just "
        "before it is started to the end of the first poll that finds one of its windows "
        "inside the tray (`xdotool search --onlyvisible --pid`, then `xwininfo` of each window "
        "found: a window whose parent is not the root window is the icon the tray embedded). "
        "Polls follow each other without pause, so the icon docked at most one poll (the last "
        "column) before the figure. No window of the monitor may be on the screen then, or "
        "the run ends. monit is started the same number of times with a control file of its "
        "own for the same 8 URLs and its status served on a loopback port (`set httpd`), the "
        "clock running until `monit -c FILE status` first answers, polled the same way. Each "
        "program is stopped and a second left before the next start; the first start of "
        "each may find less of it in the page cache.")


def fields_of(text):
    fields = {}
    key = None
    for line in text.splitlines():
        if line.startswith((" ", "\t")) and key:
            fields[key] += " " + line.strip()
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return fields


def rss_figures(path):
    samples = {}
    for line in Path(path).read_text().splitlines():
        parts = line.split()
        values = dict(p.split(":", 1) for p in parts[2:] if ":" in p)
        samples.setdefault(parts[0], []).append({k: int(v) for k, v in values.items() if v})
    return samples


def kib(value):
    return f"{value / 1024:.2f} MiB"


def package_section(args):
    deb = Path(args.deb)
    fields = fields_of(Path(args.fields).read_text())
    contents = Path(args.contents).read_text().splitlines()
    files = [c for c in contents if not c.startswith("d")]
    links = [c for c in files if c.startswith("l")]
    monit_version, monit_installed, monit_depends = (
        Path(args.monit_query).read_text().splitlines() + ["", "", ""])[:3]
    show = Path(args.monit_show).read_text().split("\n\n")[0]
    monit_fields = fields_of(show)
    monit_files = [p for p in Path(args.monit_files).read_text().splitlines()
                   if os.path.isfile(p) or os.path.islink(p)]
    rss = rss_figures(args.rss)
    if "tarvik" not in rss or "monit" not in rss:
        raise ValueError("no resident memory read")

    def memory(tool):
        s = rss[tool]
        vm = [x["VmRSS"] for x in s]
        last = s[-1]
        return (f"{kib(max(vm))} at most (last {kib(vm[-1])}: {kib(last['RssAnon'])} "
                f"anonymous, {kib(last['RssFile'])} of files, {kib(last['RssShmem'])} shared "
                f"memory; proportional share {kib(last['Pss'])})")

    rows = [
        ("Package file", f"`{deb.name}`, {deb.stat().st_size / 1024:.0f} KiB "
         f"({deb.stat().st_size} bytes)",
         f"Debian's monit {monit_version}, {int(monit_fields.get('Size', 0)) / 1024:.0f} KiB "
         f"({monit_fields.get('Size', '?')} bytes, as `apt-cache show monit` gives it)"),
        ("Installed size (`Installed-Size`)", f"{fields.get('Installed-Size', '?')} KiB",
         f"{monit_installed} KiB"),
        ("Files installed", f"{len(files)} ({len(links)} of them links)",
         f"{len(monit_files)} (`dpkg -L monit`, folders left out)"),
        ("Depends", fields.get("Depends", "-"), monit_depends or "-"),
        ("Recommends, Suggests", f"{fields.get('Recommends', '-')}; "
         f"{fields.get('Suggests', '-')}",
         f"{monit_fields.get('Recommends', '-')}; {monit_fields.get('Suggests', '-')}"),
        ("Resident memory running, hidden in the tray (monit: its daemon)", memory("tarvik"),
         memory("monit")),
    ]
    table = ["| Figure | Tarvik | monit |", "|---|---|---|"]
    # Alternatives in a dependency are written with a bar, which would end a cell.
    table += ["| " + " | ".join(cell.replace("|", "\\|") for cell in row) + " |"
              for row in rows]
    return phase_section(
        args, "package", "package phase", table,
        "How it is measured: `scripts/package` builds the package as a release is built "
        "(CPack; its debugging symbols go to a package of their own). Its size is the file's; "
        "the installed size, dependencies and suggestions are the package's own fields "
        "(`dpkg-deb -f`), its files those `dpkg-deb -c` lists, folders left out. monit's are "
        "those of the monit package installed on the machine (`dpkg-query -W`, `apt-cache "
        "show`, `dpkg -L`). The package is not installed on the machine the run shares: its "
        "files are unpacked with `dpkg-deb -x` into a folder of the run's own, and the "
        "packaged monitor (`usr/bin/tarvik`, the link into `usr/lib/tarvik`) starts from "
        "there, hidden in the run's tray with the same bare environment and settings as in the "
        "phases above, while monit runs beside it with the same checks. Their memory is read "
        f"from `/proc/PID/status` (`VmRSS` and its parts) and `smaps_rollup` (`Pss`) every "
        f"second for {len(rss['tarvik'])} s, after {args.settle} s of rounds; the shared "
        "libraries' pages count in full in the resident memory of each program, in part in "
        "its proportional share.")


def machine_section(args):
    rows = []
    for line in Path(args.samples).read_text().splitlines():
        parts = line.split()
        if len(parts) >= 10 and parts[5] == "cpu":
            rows.append((float(parts[0]), [float(x) for x in parts[1:4]],
                         [int(x) for x in parts[6:14]]))
    if len(rows) < 2:
        raise ValueError("too few samples of the machine")
    first, last = rows[0], rows[-1]
    minutes = (last[0] - first[0]) / 60
    spent = [b - a for a, b in zip(first[2], last[2])]
    total = sum(spent) or 1
    user, nice, system, idle, iowait, irq, softirq, steal = spent
    cores = os.cpu_count()

    def share(value):
        return f"{100 * value / total:.1f} %"

    ones = [r[1][0] for r in rows]
    fifteens = [r[1][2] for r in rows]
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime(first[0]))
    return "\n".join([
        SECTIONS["machine"], "",
        f"`{args.command}`, run from {started} for {minutes:.0f} minutes: "
        f"{report.machine_facts()}. Built from `{args.revision}`. The machine was shared with "
        "other work all along (fuzzers under `nice -n 19`, a long run of the monitor), so "
        "the sections of "
        "this run should be read with its load:", "",
        "| Figure | Over the run |", "|---|---|",
        f"| Load average, 1 minute (every 10 s) | median {statistics.median(ones):.2f}, "
        f"lowest {min(ones):.2f}, highest {max(ones):.2f} |",
        f"| Load average, 15 minutes | {fifteens[0]:.2f} at the start, {fifteens[-1]:.2f} at "
        f"the end |",
        f"| The {cores} processors' time (`/proc/stat`) | {share(idle)} idle, "
        f"{share(user)} user, {share(nice)} user at a lowered priority (niced), "
        f"{share(system + irq + softirq)} kernel, {share(iowait)} waiting for the disk, "
        f"{share(steal)} taken by the host |",
        "",
        "The monitor's figures are its own CPU time and wake-ups read from `/proc` for its "
        "process alone, so the machine's load reaches them only through processors given "
        "late (the preemptions the sections count apart) and a disk kept busy (flush times).",
        "",
    ])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="phase", required=True)
    ping = sub.add_parser("ping")
    ping.add_argument("--records", required=True)
    ping.add_argument("--count", type=int, required=True)
    speaker = sub.add_parser("speaker")
    speaker.add_argument("--writes", required=True)
    speaker.add_argument("--voice", required=True)
    speaker.add_argument("--speaker-output", required=True)
    speaker.add_argument("--gap-ms", type=int, required=True)
    startup = sub.add_parser("startup")
    startup.add_argument("--starts", required=True)
    package = sub.add_parser("package")
    for option in ("--deb", "--contents", "--fields", "--monit-query", "--monit-show",
                   "--monit-files", "--rss"):
        package.add_argument(option, required=True)
    package.add_argument("--settle", type=int, required=True)
    machine = sub.add_parser("machine")
    machine.add_argument("--samples", required=True)
    for each in (ping, speaker, startup, package, machine):
        each.add_argument("--command", required=True)
        each.add_argument("--revision", required=True)
        each.add_argument("--load-start", required=True)
        each.add_argument("--doc", required=True)
    args = parser.parse_args()

    build = {"ping": ping_section, "speaker": speaker_section, "startup": startup_section,
             "package": package_section, "machine": machine_section}[args.phase]
    try:
        text = build(args)
    except (ValueError, KeyError, IndexError, OSError) as problem:
        print(f"extra_report: {problem!r}", file=sys.stderr)
        return 1
    report.replace_section(Path(args.doc), text, SECTIONS[args.phase])
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
