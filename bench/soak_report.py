#!/usr/bin/env python3
"""Checks a run of scripts/soak against its schedule and writes its section of docs/soak.md.

What each check reads and how it decides:

Rounds and outcomes. The web rounds (every 50 s) and gateway rounds (every 60 s) are found
in the history export: its check rows, grouped where they lie within seconds of each other.
What each check should have found comes from the world's events: a web check reached its
server when the server logged a request for it in the seconds before the check's time, and
the server logged the state (up or down) it answered in; the kind of server says how the
monitor must judge that answer (soak_schedule.py). A check no server logged met a closed
listener, which only the refusing kinds have while they are down: a failure. A gateway check
is up when its peer logged the round's probe in the 12 s before the evaluation, and a
failure when the peer was stopped then.

Times. The monitor's log and history carry its own wall clock, in whole seconds; with
--clock-jumps that clock was moved by the offsets of the world's "clock" events, and each
stamp is taken back to the real time by the offset in force then (the one under which the
stamp falls in that offset's span).
"""

import argparse
import csv
import fcntl
import json
import re
import statistics
import sys
from collections import Counter, defaultdict
from datetime import datetime, timezone
from pathlib import Path

import soak_schedule as schedule
import stalls as stall_trace

STALL_LIMIT_MS = 20.0
MEMORY_LIMIT_KB_PER_HOUR = 100.0
# A clock step reaches the monitor within libfaketime's cache time (1 s) of its writing.
STEP_SLACK_S = 3.0
# A web check's time (the end of its fetch, in whole seconds) follows its request by up to
# the 5 s limit plus a second of rounding; a gateway evaluation follows its probes by up to
# the 10 s evaluation delay.
WEB_WINDOW_S = (-8.0, 1.5)
GATE_WINDOW_S = (-12.0, 1.5)
# A log line's stamp is taken just after the check's outcome is stored.
LOG_MATCH_S = (-2.0, 3.0)
# A scrape within this many seconds of a failure or a reset may see either state.
ALARM_SLACK_S = 2.5
SENTENCE = re.compile(r"^Warning! Critical service failure for (.+) at  (\S+ \S+) "
                      r"Service has not responded for (-?\d+) Minutes and (-?\d+) Seconds$")
LOG_LINE = re.compile(r"^\[(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)\](.*)$")
# What the monitor says on standard error in this setting: where its endpoint listens, and
# that the virtual machine has no sound card.
ALLOWED_STDERR = [re.compile(r"^tarvik: metrics: serving http://127\.0\.0\.1:\d+/metrics$"),
                  re.compile(r"^tarvik: no sound device; the alarm bell falls back to the "
                             r"display's bell$")]
# The monitor's start-up (its windows and tray icon made, the settings and history opened)
# is one long step of the event loop, not a stall of a running monitor; it is reported apart.
START_UP_S = 15.0


def stamp_seconds(text, form):
    return datetime.strptime(text, form).replace(tzinfo=timezone.utc).timestamp()


class Clock:
    """The monitor's wall-clock offsets over real time, from the world's clock events."""

    def __init__(self, events, start, ended):
        self.ended = ended
        self.steps = [(e["t"], e["offset"]) for e in events if e["what"] == "clock"]
        if not self.steps:
            self.steps = [(start, 0)]
        # The monitor starts after the world: nothing it stamps comes before the world's start.
        self.steps[0] = (start, self.steps[0][1])

    def offset_at(self, real):
        offset = self.steps[0][1]
        for t, o in self.steps:
            if t <= real:
                offset = o
        return offset

    def real(self, faked):
        """The real time of a stamp of the monitor's clock, or None when no offset fits."""
        fits = []
        for i, (t, offset) in enumerate(self.steps):
            until = self.steps[i + 1][0] if i + 1 < len(self.steps) else self.ended
            real = faked - offset
            if t - STEP_SLACK_S <= real <= until + STEP_SLACK_S:
                fits.append((min(real - t, until - real), real))
        return max(fits)[1] if fits else None


def read_events(path):
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line) for line in lines if line.strip()]


def read_history(path, clock):
    rows = []
    with open(path, encoding="utf-8", newline="") as table:
        for row in csv.DictReader(table):
            if row["period"] != "check":
                continue
            faked = datetime.fromisoformat(row["time"]).timestamp()
            rows.append({"kind": row["kind"], "slot": int(row["slot"]), "up": row["up"] == "1",
                         "faked": faked, "real": clock.real(faked), "reason": row["reason"]})
    return rows


def read_logs(folder, clock, ports):
    lines = []
    files = sorted(Path(folder).glob("*.txt"))
    for path in files:
        for number, text in enumerate(path.read_text(encoding="utf-8", errors="replace")
                                      .splitlines()):
            match = LOG_LINE.match(text.rstrip("\r"))
            if not match:
                lines.append({"file": path.name, "text": text, "bad": True})
                continue
            faked = stamp_seconds(match.group(1), "%d/%m/%Y %H:%M:%S")
            event = match.group(2)
            line = {"file": path.name, "number": number, "stamp": match.group(1),
                    "faked": faked, "real": clock.real(faked), "event": event}
            web = re.fullmatch(r"Failed test for http://127\.0\.0\.1:(\d+)/", event)
            gate = re.fullmatch(r"Service Failed Test Gate (\d+)", event)
            if web and int(web.group(1)) in ports:
                line["kind"], line["slot"] = "web", ports.index(int(web.group(1)))
            elif gate:
                line["kind"], line["slot"] = "gateway", int(gate.group(1))
            lines.append(line)
    return lines, [p.name for p in files]


def rounds_of(rows, gap_s):
    """The rows grouped into rounds: rows within gap_s of the one before."""
    rounds = []
    for row in sorted((r for r in rows if r["real"] is not None), key=lambda r: r["real"]):
        if rounds and row["real"] - rounds[-1][-1]["real"] <= gap_s:
            rounds[-1].append(row)
        else:
            rounds.append([row])
    return rounds


def expect_web(rows, events, plan):
    """Each web row's expected outcome ("expected": True, False or None) and why."""
    requests = defaultdict(list)
    for e in events:
        if e["what"] == "request":
            requests[e["slot"]].append(e)
    listening = defaultdict(list)
    for e in events:
        if e["what"] in ("listen", "close"):
            listening[e["slot"]].append((e["t"], e["what"] == "listen"))
    for row in rows:
        slot, real = row["slot"], row["real"]
        if real is None:
            row["expected"], row["why"] = None, "a stamp no clock offset explains"
            continue
        served = [r for r in requests[slot]
                  if real + WEB_WINDOW_S[0] <= r["t"] <= real + WEB_WINDOW_S[1]]
        if served:
            state = served[-1]["state"]
            row["expected"] = schedule.counts_up(slot, state)
            row["why"] = f"served {state}"
            continue
        # The stamp is the check's whole second: the connection was refused before its end.
        opened = [up for t, up in listening[slot] if t <= real + 1.0]
        if schedule.WEB_KINDS[slot]["refuses"] and opened and not opened[-1]:
            row["expected"], row["why"] = False, "refused"
        else:
            row["expected"], row["why"] = None, "no request reached the server"


def expect_gateway(rows, events):
    """A round's probes go out together: the earliest probe any peer logged in the round's
    window is its sending time, at which a peer that logged none must have been stopped."""
    probes = defaultdict(list)
    running = defaultdict(list)
    for e in events:
        if e["what"] == "peer-line" and e["line"].startswith("probe for slot"):
            probes[e["slot"]].append(e["t"])
        elif e["what"] in ("peer-start", "peer-stop"):
            running[e["slot"]].append((e["t"], e["what"] == "peer-start"))
    every_probe = sorted(t for times in probes.values() for t in times)
    for row in rows:
        slot, real = row["slot"], row["real"]
        if real is None:
            row["expected"], row["why"] = None, "a stamp no clock offset explains"
            continue
        low, high = real + GATE_WINDOW_S[0], real + GATE_WINDOW_S[1]
        if any(low <= t <= high for t in probes[slot]):
            row["expected"], row["why"] = True, "probe answered"
            continue
        sent = next((t for t in every_probe if low <= t <= high), None)
        if sent is None:
            row["expected"], row["why"] = None, "no peer logged the round's probes"
            continue
        states = [up for t, up in running[slot] if t <= sent]
        if states and not states[-1]:
            row["expected"], row["why"] = False, "peer stopped"
        else:
            row["expected"], row["why"] = None, "peer running but logged no probe"


def check_rounds(rows, interval_s, slots, seconds_run):
    rounds = rounds_of(rows, 25.0)
    incomplete = [r for r in rounds if sorted(x["slot"] for x in r) != list(range(slots))]
    starts = [r[0]["real"] for r in rounds]
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    return rounds, incomplete, gaps


def fmt_time(real, start):
    return f"{real - start:+.0f} s" if real is not None else "?"


class Report:
    def __init__(self):
        self.checks = []

    def add(self, number, title, ok, figures, details=()):
        self.checks.append((number, title, ok, figures, list(details)))


def check_log(report, rows, log_lines, start, extra_notes):
    expected = sorted([r for r in rows if r["expected"] is False], key=lambda r: r["real"])
    failures = [l for l in log_lines if "kind" in l]
    unmapped = [l for l in failures if l["real"] is None]
    used = set()
    missing = []
    for row in expected:
        match = None
        for i, line in enumerate(failures):
            if i in used or line["kind"] != row["kind"] or line["slot"] != row["slot"]:
                continue
            if line["real"] is None:
                continue
            if row["real"] + LOG_MATCH_S[0] <= line["real"] <= row["real"] + LOG_MATCH_S[1]:
                match = i
                break
        if match is None:
            missing.append(row)
        else:
            used.add(match)
    extra = [l for i, l in enumerate(failures) if i not in used]
    other = [l for l in log_lines if "kind" not in l]
    unexplained = [r for r in rows if r["expected"] is None]
    ok = not missing and not extra and not unexplained and not any(l.get("bad") for l in log_lines)
    by_kind = Counter(r["kind"] for r in expected)
    figures = (f"{len(expected)} failed checks expected ({by_kind['web']} web, "
               f"{by_kind['gateway']} gateway), {len(failures)} failure lines in the log, "
               f"{len(used)} matched one to one within {LOG_MATCH_S[0]:+.0f}/"
               f"{LOG_MATCH_S[1]:+.0f} s; {len(missing)} missing, {len(extra)} extra, "
               f"{len(unexplained)} checks whose outcome the schedule does not settle; "
               f"{len(other)} other log lines")
    details = [f"missing: {r['kind']} {r['slot']} at {fmt_time(r['real'], start)} ({r['why']})"
               for r in missing[:10]]
    details += [f"extra: [{l['stamp']}]{l['event']} ({l['file']}), real "
                f"{fmt_time(l['real'], start)}" for l in extra[:10]]
    details += [f"unsettled: {r['kind']} {r['slot']} at {fmt_time(r['real'], start)}: "
                f"{r['why']}" for r in unexplained[:10]]
    details += [f"other log line: [{l.get('stamp', '?')}]{l.get('event', l.get('text'))}"
                for l in other[:10]]
    details += extra_notes
    if unmapped:
        details.append(f"{len(unmapped)} failure lines whose stamp no clock offset explains")
    report.add(1, "every failed check logged once, at its time", ok, figures, details)


def alarm_timeline(rows, events):
    failures = {"web": [], "gateway": []}
    for r in rows:
        if r["expected"] is False:
            failures[r["kind"]].append(r["real"])
    resets = [e["pressed"] for e in events if e["what"] == "reset" and e.get("pressed")]
    return failures, resets


def check_alarms(report, rows, events, start):
    failures, resets = alarm_timeline(rows, events)
    scrapes = [e for e in events if e["what"] == "scrape"]
    failed_scrapes = [e for e in events if e["what"] == "scrape-failed"]
    reset_problems = [e for e in events if e["what"] == "reset" and e.get("problem")]
    compared = skipped = 0
    wrong = []
    observed = {"web": [], "gateway": []}
    for scrape in scrapes:
        s = scrape["asked"]
        last_reset = max([r for r in resets if r <= s], default=-1.0)
        near = [t for t in resets if abs(t - s) < ALARM_SLACK_S]
        for kind in ("web", "gateway"):
            # A failure's stamp is its whole second: the failure, and the alarm it raised,
            # came within the second after.
            fails = failures[kind]
            near_fail = [f for f in fails if -ALARM_SLACK_S < s - f < ALARM_SLACK_S + 1]
            seen = scrape["alarm"].get(kind)
            observed[kind].append(seen)
            # A failure stamped with the second of the last press may have come before it or
            # after it: unless a later failure raised the alarm again, either state is right.
            raised_since = any(last_reset < f and f + 1 <= s for f in fails)
            unsure = any(f <= last_reset < f + 1 for f in fails)
            if near or near_fail or (unsure and not raised_since):
                skipped += 1
                continue
            want = 1 if raised_since else 0
            compared += 1
            if seen != want:
                wrong.append((s, kind, seen, want))

    # Per kind: the spans between presses in which the schedule raises the alarm, and those
    # of them in which a scrape (compared, after the span's first failure) saw it sounding.
    bounds = [-1.0] + resets + [float("inf")]

    def raised(kind):
        spans = seen = 0
        for a, b in zip(bounds, bounds[1:]):
            first = min((f for f in failures[kind] if a < f and f + 1 <= b), default=None)
            if first is None:
                continue
            spans += 1
            seen += any(first + 1 + ALARM_SLACK_S <= sc["asked"] < b - ALARM_SLACK_S and
                        sc["alarm"].get(kind) == 1 for sc in scrapes)
        return spans, seen

    # The presses after which a scrape came before the next failure, and those of them in
    # which it saw the alarm silent.
    def silenced(kind):
        due = off = 0
        for press in resets:
            nxt = min((f for f in failures[kind] if f + 1 > press), default=float("inf"))
            looked = [sc for sc in scrapes if press + ALARM_SLACK_S <= sc["asked"] <
                      nxt - ALARM_SLACK_S]
            if looked:
                due += 1
                off += all(sc["alarm"].get(kind) == 0 for sc in looked)
        return due, off

    ok = not wrong and not failed_scrapes and not reset_problems and compared > 0
    figures = (f"{len(scrapes)} scrapes, {len(failed_scrapes)} failed; {len(resets)} presses of "
               f"Reset Alarms, {len(reset_problems)} with a problem; {compared} alarm states "
               f"compared, {skipped} left out (within {ALARM_SLACK_S} s of a failure or a "
               f"reset, or after a failure in the second of a press), {len(wrong)} wrong; alarms raised (spans between presses with a "
               f"failure, seen sounding in): web {'/'.join(map(str, raised('web')))}, gateway "
               f"{'/'.join(map(str, raised('gateway')))}; silenced (presses with a scrape "
               f"before the next failure, seen silent after): web "
               f"{'/'.join(map(str, silenced('web')))}, gateway "
               f"{'/'.join(map(str, silenced('gateway')))}")
    details = [f"at {fmt_time(s, start)} {kind} alarm {seen}, expected {want}"
               for s, kind, seen, want in wrong[:10]]
    details += [f"reset at {fmt_time(e['began'], start)}: {e['problem']}"
                for e in reset_problems[:5]]
    details += [f"scrape at {fmt_time(e['asked'], start)}: {e['problem']}"
                for e in failed_scrapes[:5]]
    report.add(2, "every alarm raised and reset as the schedule says", ok, figures, details)


def check_uptime(report, rows, web_rounds, gate_rounds, web_gaps, gate_gaps, incomplete,
                 seconds_run):
    lines = []
    ok = not incomplete
    for kind, count in (("web", schedule.SERVERS), ("gateway", schedule.GATEWAYS)):
        for slot in range(count):
            mine = [r for r in rows if r["kind"] == kind and r["slot"] == slot]
            ups = sum(r["up"] for r in mine)
            expected_ups = sum(r["expected"] is True for r in mine)
            unsettled = sum(r["expected"] is None for r in mine)
            differ = sum(r["expected"] is not None and r["expected"] != r["up"] for r in mine)
            same = ups == expected_ups and not unsettled and not differ
            ok = ok and same
            share = f"{100.0 * ups / len(mine):.1f} %" if mine else "-"
            want = f"{100.0 * expected_ups / len(mine):.1f} %" if mine else "-"
            lines.append(f"{kind} {slot}: {ups}/{len(mine)} up ({share}), schedule "
                         f"{expected_ups}/{len(mine)} ({want}){'' if same else ' MISMATCH'}"
                         f"{f', {differ} checks differ' if differ else ''}")
    expected_web = seconds_run / 50.0
    expected_gate = seconds_run / 60.0
    rounds_ok = abs(len(web_rounds) - expected_web) <= 2 and abs(len(gate_rounds) -
                                                               expected_gate) <= 2
    ok = ok and rounds_ok

    def spread(gaps):
        return f"{min(gaps):.0f} to {max(gaps):.0f} s" if gaps else "-"

    figures = (f"{len(web_rounds)} web rounds (about {expected_web:.0f} in the time run; "
               f"{spread(web_gaps)} apart), {len(gate_rounds)} gateway rounds (about "
               f"{expected_gate:.0f}; {spread(gate_gaps)} apart), {len(incomplete)} rounds "
               f"missing an entry; per entry below")
    report.add(3, "history uptime per entry equal to the schedule's", ok, figures, lines)


def check_settings(report, events, start, seconds_run):
    reads = [e for e in events if e["what"] == "settings"]
    bad = [e for e in reads if not e["ok"]]
    times = [e["t"] for e in reads]
    gaps = [b - a for a, b in zip(times, times[1:])]
    longest = max(gaps, default=0.0)
    wanted = int(seconds_run) - 1
    ok = not bad and longest < 2.0 and len(reads) >= wanted
    figures = (f"{len(reads)} reads (one a second: {wanted} due), {len(bad)} without the "
               f"entries, longest gap between reads {longest:.2f} s")
    details = [f"at {fmt_time(e['t'], start)}: {e.get('problem')}" for e in bad[:10]]
    report.add(4, "the settings file parsed at every second", ok, figures, details)


def slope_per_hour(points):
    if len(points) < 3:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx * 3600.0 if sxx else None


def check_memory(report, samples_path, start, seconds_run):
    samples = read_events(samples_path) if Path(samples_path).exists() else []
    warmup = min(600.0, seconds_run / 4)
    kept = [s for s in samples if s["t"] - start >= warmup and "tarvik" in s["procs"]]
    private = [(s["t"], s["procs"]["tarvik"]["private_kb"]) for s in kept]
    anonymous = [(s["t"], s["procs"]["tarvik"]["anonymous_kb"]) for s in kept]
    slope_private = slope_per_hour(private)
    slope_anonymous = slope_per_hour(anonymous)
    # The anonymous pages are what a leak grows: heap and stacks, which nothing but the
    # process holds. Private_Clean also counts pages of the program's files mapped by it
    # alone, which the kernel drops and reads back as the machine's page cache needs.
    ok = slope_anonymous is not None and slope_anonymous < MEMORY_LIMIT_KB_PER_HOUR
    if private:
        figures = (f"{len(private)} samples after a {warmup:.0f} s warm-up: anonymous memory "
                   f"(Anonymous of smaps_rollup) {anonymous[0][1]} kB to {anonymous[-1][1]} "
                   f"kB (min {min(p[1] for p in anonymous)}, max "
                   f"{max(p[1] for p in anonymous)}), fitted slope "
                   f"{slope_anonymous:+.1f} kB/hour (limit {MEMORY_LIMIT_KB_PER_HOUR:.0f}); "
                   f"Private_Clean + Private_Dirty {private[0][1]} kB to {private[-1][1]} kB "
                   f"(min {min(p[1] for p in private)}, max {max(p[1] for p in private)}), "
                   f"slope {slope_private:+.1f} kB/hour")
    else:
        figures = "no samples after the warm-up"
    report.add(5, "memory flat", ok, figures)


def check_stalls(report, trace, main_pid, start, events):
    stalls, wakeup, problem = stall_trace.loop_stalls(trace, main_pid)
    if problem:
        report.add(6, f"no event-loop stall over {STALL_LIMIT_MS:.0f} ms", False, problem)
        return
    waits = len(stalls) + 1
    first = min((s[0] for s in stalls), default=start)
    start_up = [s for s in stalls if s[0] < first + START_UP_S]
    stalls = [s for s in stalls if s[0] >= first + START_UP_S]
    over = [s for s in stalls if (s[1] - s[0]) * 1000 > STALL_LIMIT_MS]
    resets = [(e["began"], e["ended"]) for e in events if e["what"] == "reset"]

    def during(s):
        for began, ended in resets:
            if began - 1 <= s[0] <= ended + 1:
                return " (while Reset Alarms was being pressed)"
        return ""

    longest = (stalls[0][1] - stalls[0][0]) * 1000 if stalls else 0.0
    longest_start = max(((s[1] - s[0]) * 1000 for s in start_up), default=0.0)
    figures = (f"{waits} event-loop waits of the main thread (wake-up descriptor {wakeup}); "
               f"after its first {START_UP_S:.0f} s, longest stall {longest:.1f} ms, "
               f"{len(over)} over {STALL_LIMIT_MS:.0f} ms; the start-up's longest step "
               f"{longest_start:.1f} ms")
    details = [f"{(s[1] - s[0]) * 1000:.1f} ms at {fmt_time(s[0], start)}{during(s)}"
               for s in stalls[:8]]
    report.add(6, f"no event-loop stall over {STALL_LIMIT_MS:.0f} ms", not over, figures,
               details)


def unexpected_lines(path, allowed):
    try:
        text = Path(path).read_text(encoding="utf-8", errors="replace")
    except FileNotFoundError:
        return []
    return [l for l in text.splitlines() if l.strip() and not any(a.match(l) for a in allowed)]


def check_crashes(report, args, events):
    problems = []
    if not args.monitor_end.startswith("ran to the end") or "did not end" in args.monitor_end:
        problems.append(f"the monitor {args.monitor_end}")
    # The desktop monitor ends on SIGTERM by its default action: only its end at the signal
    # sent after the run is expected.
    if not re.search(r"\+\+\+ (exited with 0|killed by SIGTERM) \+\+\+", args.exit_line):
        problems.append(f"the monitor's end: {args.exit_line or 'not in the trace'}")
    if args.world_status != 0:
        problems.append(f"the world ended with status {args.world_status}")
    if args.export_status != 0:
        problems.append(f"--export-history ended with status {args.export_status}")
    stops = [e for e in events if e["what"] == "peer-stop" and e["status"] not in (0, -15)]
    problems += [f"peer {e['slot']} ended with status {e['status']}" for e in stops]
    stderr = unexpected_lines(args.stderr, ALLOWED_STDERR)
    speaker = unexpected_lines(args.speaker_err, [])
    world = unexpected_lines(args.world_err, [])
    export = unexpected_lines(args.export_err, [])
    peers = [e for e in events if e["what"] == "peer-line" and not re.match(
        r"^(listening on |probe for slot |not shown in the last )", e["line"])]
    for name, lines in (("monitor", stderr), ("speaker", speaker), ("world", world),
                        ("export", export)):
        problems += [f"{name} standard error: {l}" for l in lines[:5]]
    problems += [f"peer {e['slot']}: {e['line']}" for e in peers[:5]]
    figures = (f"monitor {args.monitor_end}, {args.exit_line.split('+++')[1].strip() if '+++' in args.exit_line else 'end not traced'}; "
               f"unexpected standard error lines: monitor {len(stderr)}, speaker "
               f"{len(speaker)}, world {len(world)}, export {len(export)}; unexpected peer "
               f"lines {len(peers)}")
    report.add(7, "nothing crashed, no unexpected standard error", not problems, figures,
               problems)


def check_speech(report, work, rows, log_lines, clock, jumps, start, cutoff):
    """Each warning said: its failure time a logged failure's stamp, its duration that from
    the outage's first logged failure to it, both parts of one sign; no request lost."""
    spoken = []
    path = Path(work) / "spoken.log"
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            when, _, sentence = line.partition(" ")
            if float(when) <= cutoff + 3.0:
                spoken.append((float(when), sentence))
    late = sum(1 for l in path.read_text(encoding="utf-8").splitlines()
               if float(l.partition(" ")[0]) > cutoff + 3.0) if path.exists() else 0
    speaker_out = (Path(work) / "speaker.out").read_text(encoding="utf-8").splitlines()
    requests = [l for l in speaker_out if re.match(r"^request \d+: ", l)]
    # The sentences of the failures left out; the speaker's lines carry no time.
    requests = requests[:len(requests) - late] if late else requests
    missed = sum(int(m.group(1)) for l in speaker_out
                 if (m := re.match(r"^missed (\d+) requests?", l)))
    web_fail = sum(1 for r in rows if r["kind"] == "web" and r["expected"] is False)
    gate_fail = sum(1 for r in rows if r["kind"] == "gateway" and r["expected"] is False)
    # A web failure always asks; a gateway one at every 70th failed finding.
    wanted = web_fail + gate_fail // 70
    # The outages of each web slot in the log: runs of failure lines of that slot between
    # successful checks.
    outage_start = {}
    ups = defaultdict(list)
    for r in rows:
        if r["kind"] == "web" and r["up"]:
            ups[r["slot"]].append(r["real"])
    starts = defaultdict(list)
    for line in sorted((l for l in log_lines if l.get("kind") == "web" and l["real"]),
                       key=lambda l: l["real"]):
        slot = line["slot"]
        previous = starts[slot][-1] if starts[slot] else None
        if previous is None or any(previous[0] < u < line["real"] for u in ups[slot]):
            starts[slot].append((line["real"], line["faked"]))
        outage_start[(slot, line["stamp"])] = starts[slot][-1][1]
    bad = []
    negative = 0
    for when, sentence in spoken:
        match = SENTENCE.match(sentence)
        if not match:
            continue
        name, failed, minutes, seconds = match.groups()
        minutes, seconds = int(minutes), int(seconds)
        if name.startswith("Gate "):
            continue
        slot = int(name.split()[1])
        down = minutes * 60 + seconds
        if (minutes > 0 and seconds < 0) or (minutes < 0 and seconds > 0) or abs(seconds) >= 60:
            bad.append(f"{sentence}: the two parts disagree")
        began = outage_start.get((slot, failed))
        if began is None:
            bad.append(f"{sentence}: no logged failure of Web {slot} at {failed}")
            continue
        faked = stamp_seconds(failed, "%d/%m/%Y %H:%M:%S")
        if not 0 <= down - (faked - began) <= 2:
            bad.append(f"{sentence}: the outage's first failure was logged at "
                       f"{datetime.fromtimestamp(began, timezone.utc):%d/%m/%Y %H:%M:%S}")
        if down < 0:
            negative += 1
            if not jumps:
                bad.append(f"{sentence}: negative without a clock change")
    total = len(requests) + missed
    ok = not bad and total == wanted and len(spoken) == len(requests)
    figures = (f"{len(spoken)} sentences said ({len(requests)} requests taken, {missed} "
               f"reported missed by the speaker); {wanted} asked for by the schedule "
               f"({web_fail} web failures, {gate_fail} gateway findings: "
               f"{gate_fail // 70} at every 70th); {negative} down times below zero; "
               f"{len(bad)} sentences wrong")
    if late:
        figures += f"; {late} said after the last round in the history left out"
    report.add(8, "spoken warnings: each failure said once, its time and down time as stored",
               ok, figures, bad[:10])


def clock_notes(log_lines, files, clock, start):
    notes = []
    backwards = sum(1 for a, b in zip(log_lines, log_lines[1:])
                    if "faked" in a and "faked" in b and a["file"] == b["file"]
                    and b["faked"] < a["faked"])
    notes.append(f"log files: {', '.join(files) or 'none'}; {backwards} lines stamped earlier "
                 f"than the line before them in the same file")
    return notes


def write_doc(doc, heading, body):
    path = Path(doc)
    path.parent.mkdir(parents=True, exist_ok=True)
    intro = ("# Soak runs\n\nWritten by `scripts/soak` (see the comment at its top and "
             "`bench/soak_report.py` for how each check decides). Each section is one run; a "
             "run replaces its own section.\n")
    with open(path.with_suffix(path.suffix + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        text = path.read_text(encoding="utf-8") if path.exists() else intro
        if not text.startswith("# Soak runs"):
            text = intro
        sections = re.split(r"(?m)^(?=## )", text)
        kept = [s for s in sections if not s.startswith(heading + "\n")]
        order = ["## The plain run", "## The run with clock jumps"]
        kept.append(body)
        head = [s for s in kept if not s.startswith("## ")]
        runs = sorted([s for s in kept if s.startswith("## ")],
                      key=lambda s: next((i for i, h in enumerate(order) if s.startswith(h)), 9))
        path.write_text("".join(s.rstrip("\n") + "\n\n" for s in head + runs).rstrip("\n")
                        + "\n", encoding="utf-8")
    Path(str(path) + ".lock").unlink(missing_ok=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True)
    parser.add_argument("--monitor-pid", type=int, required=True)
    parser.add_argument("--logs", required=True)
    parser.add_argument("--stderr", required=True)
    parser.add_argument("--speaker-err", required=True)
    parser.add_argument("--world-status", type=int, required=True)
    parser.add_argument("--world-err", required=True)
    parser.add_argument("--export-status", type=int, required=True)
    parser.add_argument("--export-err", required=True)
    parser.add_argument("--monitor-end", required=True)
    parser.add_argument("--exit-line", default="")
    parser.add_argument("--clock-jumps", choices=("true", "false"), required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--revision", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    jumps = args.clock_jumps == "true"

    events = read_events(work / "events.jsonl")
    plan = json.loads((work / "schedule.json").read_text(encoding="utf-8"))
    start = plan["start"]
    ended = next((e["t"] for e in events if e["what"] == "end"), events[-1]["t"])
    clock = Clock(events, start, ended)
    rows = read_history(work / "history.csv", clock) if (work / "history.csv").exists() else []
    log_lines, files = read_logs(args.logs, clock, plan["web_ports"])
    # A round goes into the history once all its checks are made, while each failure is
    # logged at once: failures of a round still under way when the history was exported, or
    # made after the world's end, are left out, as are the checks after the world's end.
    # A stamp is a whole second: a round with a check stamped in the world's last second may
    # have met servers already gone, so it is left out whole.
    for kind in ("web", "gateway"):
        last = rounds_of([r for r in rows if r["kind"] == kind], 25.0)
        if last and last[-1][-1]["real"] + 1.0 > ended:
            rows = [r for r in rows if r not in last[-1]]
    rows = [r for r in rows if r["real"] is None or r["real"] + 1.0 <= ended]
    cutoff = {kind: max((r["real"] for r in rows if r["kind"] == kind and r["real"]),
                        default=start) + 2.0 for kind in ("web", "gateway")}
    late = [l for l in log_lines if "kind" in l and l["real"] and l["real"] > cutoff[l["kind"]]]
    log_lines = [l for l in log_lines if l not in late]
    web = [r for r in rows if r["kind"] == "web"]
    gate = [r for r in rows if r["kind"] == "gateway"]
    expect_web(web, events, plan)
    expect_gateway(gate, events)
    monitor_start = min((r["real"] for r in rows if r["real"]), default=start)
    seconds_run = ended - start
    web_rounds, web_incomplete, web_gaps = check_rounds(web, 50, schedule.SERVERS, seconds_run)
    gate_rounds, gate_incomplete, gate_gaps = check_rounds(gate, 60, schedule.GATEWAYS,
                                                           seconds_run)

    report = Report()
    notes = clock_notes(log_lines, files, clock, start)
    notes.append(f"{len(late)} failure lines after the last round in the history export left "
                 f"out (a round under way at the export, or checks after the world's end)")
    check_log(report, rows, log_lines, start, notes)
    check_alarms(report, rows, events, start)
    check_uptime(report, rows, web_rounds, gate_rounds, web_gaps, gate_gaps,
                 web_incomplete + gate_incomplete, seconds_run)
    check_settings(report, events, start, seconds_run)
    check_memory(report, work / "samples.jsonl", start, seconds_run)
    check_stalls(report, work / "monitor.trace", args.monitor_pid, start, events)
    check_crashes(report, args, events)
    check_speech(report, work, rows, log_lines, clock, jumps, start, cutoff["web"])

    heading = "## The run with clock jumps" if jumps else "## The plain run"
    passed = all(c[2] for c in report.checks)
    out = [heading, ""]
    out.append(f"`{args.command}`, revision {args.revision}, started "
               f"{datetime.fromtimestamp(start, timezone.utc):%Y-%m-%d %H:%M:%S} UTC, "
               f"{seconds_run / 60:.1f} minutes; the monitor's first recorded check "
               f"{monitor_start - start:+.0f} s after the world's start. "
               f"Overall: **{'PASS' if passed else 'FAIL'}**.")
    out.append("")
    out.append("Schedule (seconds from the world's start; an entry is up until its first "
               "down time, then down for its down length once in every period):")
    out.append("")
    out.append("| entry | kind | first down | down | period |")
    out.append("|---|---|---|---|---|")
    for i, item in enumerate(plan["web"]):
        out.append(f"| Web {i} (port {plan['web_ports'][i]}) | {plan['web_kinds'][i]} | "
                   f"{item['phase']} s | {item['down']} s | {item['period']} s |")
    for i, item in enumerate(plan["gateway"]):
        out.append(f"| Gate {i} (UDP port {plan['gate_ports'][i]}) | gateway peer, stopped "
                   f"while down | {item['phase']} s | {item['down']} s | {item['period']} s |")
    out.append("")
    out.append(f"Reset Alarms pressed at {', '.join(f'{t} s' for t in plan['resets'])}; "
               f"/metrics scraped every {schedule.SCRAPE_S} s; the settings file read every "
               f"second.")
    if plan["clock"]:
        out.append("The monitor's wall clock: " + "; ".join(
            f"{offset:+d} s from the real time at {at:.0f} s" for at, offset in plan["clock"])
            + ". What is allowed across the steps: the log lines carry the clock as it reads "
            "(an hour back, then a day ahead, in the file of the day it names); a spoken down "
            "time is the stored outage start to the clock's now, so an outage begun before "
            "the step back speaks a negative down time (minutes and seconds both at or below "
            "zero), with no clamp; every failed check is still logged once, and the alarms "
            "are raised and reset as without a step.")
    out.append("")
    out.append("| # | check | result | figures |")
    out.append("|---|---|---|---|")
    for number, title, ok, figures, _ in report.checks:
        out.append(f"| {number} | {title} | {'PASS' if ok else 'FAIL'} | {figures} |")
    for number, title, ok, _, details in report.checks:
        if details:
            out.append("")
            out.append(f"Check {number} ({title}):")
            out.append("")
            out += [f"- {d}" for d in details]
    body = "\n".join(out) + "\n"
    write_doc(args.doc, heading, body)
    print(body)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
