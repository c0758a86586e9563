#!/usr/bin/env python3
"""Turns the records of the metrics phase of scripts/bench into its section of
docs/benchmarks.md.

Reads the /proc samples of the two monitors (procsampler.py, "on" serving the metrics
endpoint with its threads kept, "off" without it), the times of the phase's parts (marks),
what bench/scrape.py wrote for each batch and each hammering client, and each monitor's
request log and gateway peers' output, to find its rounds. Replaces the section headed
SECTION in the document, keeping every other section as it is.
"""

import argparse
import json
import os
import statistics
import sys
import time
from pathlib import Path

import report

SECTION = "## The metrics endpoint (`scripts/bench`)"
SCRAPE_GOAL_MS = 0.2
# Between rounds, the endpoint listening but not scraped may add no more than this to the
# idle monitor: a tenth of the hidden goal (0.02 % of a core) and a tenth of a wake-up a
# second, below what two monitors sampled side by side tell apart.
IDLE_CPU_SLACK_NS_PER_S = 0.002e7
IDLE_WAKEUP_SLACK = 0.1
LATE_GOAL_MS = 20.0
PERIODS_S = {"web": 50.0, "gateway": 60.0}


def fmt_ms(value):
    if abs(value) >= 10:
        return f"{value:.1f} ms"
    if abs(value) >= 0.1:
        return f"{value:.2f} ms"
    return f"{value:.3f} ms"


def read_scrapes(path):
    with open(path, encoding="utf-8") as records:
        return [json.loads(line) for line in records if line.strip()]


def rounds_of(requests, peer_logs, since):
    """The rounds of the monitor started at since: in a whole run, the same servers and peers
    served other monitors before."""
    return {"web": [r for r in report.web_cycles(requests)["tarvik"] if r[0] >= since],
            "gateway": [r for r in report.gateway_rounds(peer_logs) if r[0] >= since]}


def busy_spans(rounds):
    return report.round_spans(rounds["web"], rounds["gateway"])


def lateness(rounds, kind, phase):
    """How late each round that starts in the phase came after the one before, in ms: the
    time between their first requests or probes, less the period. The rounds run on a
    repeating precise timer, so anything beyond the period is the timer served late (or the
    first request logged late)."""
    starts = [first for first, _ in rounds[kind]]
    return [(b - a - PERIODS_S[kind]) * 1e3 for a, b in zip(starts, starts[1:])
            if phase[0] <= b <= phase[1]]


def durations(rounds, kind, phase):
    return [(last - first) * 1e3 for first, last in rounds[kind] if phase[0] <= first <= phase[1]]


def server_thread(batch):
    """The thread that served a batch: the one whose CPU time grew the most in it."""
    before, after = batch["before"]["tasks"], batch["after"]["tasks"]
    grown = {tid: after[tid][1] - before[tid][1] for tid in after if tid in before}
    tid = max(grown, key=grown.get)
    return after[tid][0], grown[tid]


def batch_costs(batches, spans, idle_ns_per_s):
    """For each kind of batch, the clean ones' (process, thread) CPU per scrape in ms, the
    thread's name and the left-out count. A batch is clean when it meets no round."""
    kinds = {}
    for batch in batches:
        key = (batch["path"], batch["fresh"])
        entry = kinds.setdefault(key, {"process": [], "thread": [], "names": set(),
                                       "left_out": 0, "bytes": batch["bytes"],
                                       "count": batch["count"], "seconds": []})
        if report.overlaps(batch["start"], batch["end"], spans):
            entry["left_out"] += 1
            continue
        seconds = batch["end"] - batch["start"]
        used = batch["after"]["cpu_ns"] - batch["before"]["cpu_ns"]
        name, thread_ns = server_thread(batch)
        entry["process"].append((used - idle_ns_per_s * seconds) / batch["count"] / 1e6)
        entry["thread"].append(thread_ns / batch["count"] / 1e6)
        entry["names"].add(name)
        entry["seconds"].append(seconds)
    return kinds


def batches(number):
    return f"{number} batch{'' if number == 1 else 'es'}"


def spread(values):
    text = fmt_ms(statistics.median(values))
    if len(values) > 1:
        text += (f" (median of {batches(len(values))}, {fmt_ms(min(values))} to "
                 f"{fmt_ms(max(values))})")
    return text


def scrape_cell(entry):
    if not entry["process"]:
        return f"not measured: all {batches(entry['left_out'])} met a round", None
    names = ", ".join(f"`{name}`" for name in sorted(entry["names"]))
    rate = entry["count"] / statistics.median(entry["seconds"])
    text = (f"{spread(entry['process'])} for the process less its idle rate; the serving "
            f"thread ({names}) {fmt_ms(statistics.median(entry['thread']))}; batches of "
            f"{entry['count']} answers of {entry['bytes']} bytes, {rate:.0f} a second")
    if entry["left_out"]:
        text += f"; {batches(entry['left_out'])} left out for meeting a round"
    return text, statistics.median(entry["process"])


def late_text(values):
    if not values:
        return "none in the phase"
    return f"{', '.join(fmt_ms(v) for v in values)}"


def figures(args):
    samples = report.read_samples(args.samples)
    marks = report.read_marks(args.marks)
    idle = report.phase_samples(samples, marks["idle"])
    hammer = report.phase_samples(samples, marks["hammer"])
    if len(idle) < 3 or len(hammer) < 3:
        raise ValueError("fewer than three samples in the idle or the hammer part")
    since = marks["started"][0]
    rounds = {"on": rounds_of(args.requests_on, args.peer_logs_on, since),
              "off": rounds_of(args.requests_off, args.peer_logs_off, since)}
    # Between rounds of either monitor, so that both are measured over the same seconds.
    spans = busy_spans(rounds["on"]) + busy_spans(rounds["off"])
    f = {"marks": marks, "rounds": rounds}
    f["idle"] = {tool: report.rates(idle, tool) for tool in ("on", "off")}
    f["idle_between"] = {tool: report.rates(idle, tool, spans) for tool in ("on", "off")}
    f["work"] = {tool: (sum(1 for a, _ in rounds[tool]["web"] if marks["idle"][0] <= a <= marks["idle"][1]),
                        sum(1 for a, _ in rounds[tool]["gateway"] if marks["idle"][0] <= a <= marks["idle"][1]))
                 for tool in ("on", "off")}
    idle_rate = (f["idle_between"]["on"] or f["idle"]["on"])["cpu"]
    scrapes = read_scrapes(args.scrapes)
    f["batches"] = batch_costs([s for s in scrapes if s["mode"] == "batch"],
                               busy_spans(rounds["on"]), idle_rate)
    f["clients"] = [s for s in scrapes if s["mode"] == "hammer"]
    f["hammer"] = {tool: report.rates(hammer, tool) for tool in ("on", "off")}
    served = sum(c["count"] for c in f["clients"])
    hammer_s = marks["hammer"][1] - marks["hammer"][0]
    f["hammer_per_scrape"] = ((f["hammer"]["on"]["cpu"] - idle_rate) * f["hammer"]["on"]["seconds"]
                              / served / 1e6 if served else None)
    f["late"] = {(tool, kind, part): lateness(rounds[tool], kind, marks[part])
                 for tool in ("on", "off") for kind in PERIODS_S for part in ("idle", "hammer")}
    f["durations"] = {(kind, part): durations(rounds["on"], kind, marks[part])
                      for kind in PERIODS_S for part in ("idle", "hammer")}
    f["served"], f["hammer_s"] = served, hammer_s
    return f


def idle_cell(f, tool):
    whole, between = f["idle"][tool], f["idle_between"][tool]
    return (f"{report.cpu_cell(whole, between)}; wake-ups a second "
            f"{report.wakeup_cell(whole, between)}")


def section(args, f):
    marks = f["marks"]
    idle_s = marks["idle"][1] - marks["idle"][0]
    on_b, off_b = f["idle_between"]["on"], f["idle_between"]["off"]
    keep = f["batches"].get(("/metrics", False))
    fresh = f["batches"].get(("/metrics", True))
    status = f["batches"].get(("/status.json", False))
    rows = []
    for label, entry, goal in (("CPU per scrape of `/metrics`, kept-alive connection", keep, True),
                               ("CPU per scrape of `/metrics`, a fresh connection each", fresh,
                                True),
                               ("CPU per request of `/status.json`, kept-alive connection",
                                status, False)):
        if entry is None:
            rows.append((label, "not measured: no batch", "≤ 0.2 ms" if goal else "-",
                         "not measured" if goal else "-"))
            continue
        text, value = scrape_cell(entry)
        rows.append((label, text, "≤ 0.2 ms" if goal else "-",
                     (report.met(value <= SCRAPE_GOAL_MS) if value is not None else
                      "not measured") if goal else "-"))

    clients = "; ".join(
        f"`{c['path']}` {c['count'] / (c['end'] - c['start']):.0f} a second ({c['count']} in "
        f"{c['end'] - c['start']:.0f} s, {c['bytes']} bytes each; answer median "
        f"{fmt_ms(c['median_ms'])}, 99th percentile {fmt_ms(c['p99_ms'])}, longest "
        f"{fmt_ms(c['max_ms'])})" for c in f["clients"])
    on_h = f["hammer"]["on"]
    per = f["hammer_per_scrape"]
    rows.append(("Requests served a second, two clients scraping at full speed",
                 f"{f['served'] / f['hammer_s']:.0f} in all: {clients}; the monitor meanwhile "
                 f"{report.percent(on_h['cpu'])} of a core"
                 + (f", {fmt_ms(per)} a request beyond its idle rate" if per is not None else ""),
                 "-", "-"))
    late_rows = []
    # Judged against the same monitor's rounds before the scraping, since each kind of round
    # has its own steady offset between its timer and the first request or probe logged.
    excess = []
    for kind, label in (("web", "web"), ("gateway", "gateway")):
        hammered = f["late"][("on", kind, "hammer")]
        usual = max(f["late"][("on", kind, "idle")] + [0.0])
        excess += [late - usual for late in hammered]
        late_rows.append(
            f"{label} rounds (every {PERIODS_S[kind]:g} s): {late_text(hammered)} while "
            f"scraped (taking {late_text(f['durations'][(kind, 'hammer')])} from first to last "
            f"request or probe); {late_text(f['late'][('on', kind, 'idle')])} idle before; the "
            f"monitor without the endpoint meanwhile {late_text(f['late'][('off', kind, 'hammer')])}")
    rows.append(("Lateness of each round after the one before, while scraped at full speed",
                 "; ".join(late_rows), "≤ 20 ms later than the latest round of its kind before",
                 (report.met(all(w <= LATE_GOAL_MS for w in excess)) if excess
                  else "not measured") +
                 ("" if any(f["late"][("on", k, "hammer")] for k in ("web",)) and
                  any(f["late"][("on", k, "hammer")] for k in ("gateway",))
                  else " (not every kind of round came in the phase)")))
    difference = "not measured: no time between rounds"
    same = "not measured"
    if on_b and off_b:
        added_cpu, added_wakeups = on_b["cpu"] - off_b["cpu"], on_b["wakeups"] - off_b["wakeups"]
        difference = (f"{added_cpu / 1e7:+.3f} % of a core and {added_wakeups:+.2f} wake-ups "
                      f"a second (over {on_b['seconds']:.0f} s between rounds of either monitor)")
        same = report.met(added_cpu <= IDLE_CPU_SLACK_NS_PER_S and
                          added_wakeups <= IDLE_WAKEUP_SLACK)
    rows.append(("Idle, endpoint on, not scraped", idle_cell(f, "on"), "-", "-"))
    rows.append(("Idle, endpoint off", idle_cell(f, "off"), "-", "-"))
    rows.append(("What the endpoint adds to the idle monitor, between rounds", difference,
                 "nothing measurable (≤ 0.002 % of a core, ≤ 0.1 wake-ups a second)", same))

    on_work, off_work = f["work"]["on"], f["work"]["off"]
    lines = [
        SECTION,
        "",
        f"`{args.command}`, metrics phase run on {time.strftime('%Y-%m-%d %H:%M %Z')}: "
        f"{report.machine_facts()}; load average {args.load_start} at its start, "
        f"{os.getloadavg()[0]:.2f} at its end. Built from `{args.revision}` with the default "
        f"preset (RelWithDebInfo). Idle part {idle_s:.0f} s ({report.count(on_work[0], 'web round')} "
        f"and {report.count(on_work[1], 'gateway round')} of the monitor with the endpoint, "
        f"{off_work[0]} and {off_work[1]} of the one without), scraped at full speed "
        f"{f['hammer_s']:.0f} s.",
        "",
        "| Figure | Value | Goal | Met? |",
        "|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    lines += [
        "",
        "How it is measured:",
        "",
        "- Two monitors, `build/bin/tarvik` copied into a folder each, hidden in the XEmbed "
        "tray of the bench's own Xvfb as above, with the same bare environment: one with "
        "`MetricsListen=127.0.0.1:PORT` in `[Mon]` (the first free port from 46100 up, as "
        "every listening port of the run; the address is read from its `tarvik: metrics: "
        "serving` line), one without. Each watches 8 web servers and probes "
        "8 gateways of its own (a `bench/webservers.py` and eight `tarvik-gateway-peer`s "
        "each), so that each one's rounds are found in its own request log and peers' lines. "
        "Both run at once, so the machine's load weighs on both alike.",
        "- Idle: `bench/procsampler.py` samples both from `/proc` every "
        f"{args.interval:g} s, as above; \"between rounds\" leaves out the busy spans of the "
        "rounds of either monitor, so that both are measured over the same seconds.",
        "- CPU per scrape: `bench/scrape.py batch` makes its scrapes back to back with the "
        "header `Accept: text/plain`, on one HTTP/1.1 connection kept alive as Prometheus "
        "keeps it (opened by one scrape before the count starts), or on a fresh connection "
        "each. Just before the first and just after the last it reads the monitor's CPU "
        "time summed over its threads (`/proc/PID/task/*/schedstat`, as `procsampler.py` "
        "reads it) and per thread. The process's figure is its CPU over the batch less the "
        "idle rate between rounds times the batch's length, divided by the scrapes; the "
        "serving thread's is the CPU of the thread that grew the most (libmicrohttpd's "
        "polling thread), divided by the scrapes. A batch that meets a round of the monitor "
        "is left out; the figure is the median of the others.",
        "- Full speed: two `bench/scrape.py hammer` clients, one on `/metrics` and one on "
        "`/status.json`, each on a kept-alive connection, each sending its next request as "
        "soon as the answer is read, for a time that holds at least two web rounds and two "
        "gateway rounds. On two cores the clients, written in Python, take about as much of "
        "the processors as the server, so the rate is bounded by both. A round's lateness is "
        "the time from the first request or probe of the round before to its own, less the "
        "period: the rounds run on repeating precise timers of the event loop, so anything "
        "beyond the period is an event loop served late (or a request logged late by the "
        "web servers, which share the loaded processors; the monitor without the endpoint, "
        "run beside it, shows what the load alone does). Each kind of round keeps a lateness "
        "of its own unscraped (web rounds a few ms either way, gateway rounds some 10 to 30 ms "
        "after their 60 s), so a round scraped is judged against the latest of its kind "
        "before the scraping; 20 ms is the goal for the event loop's stalls above.",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--samples", required=True)
    parser.add_argument("--marks", required=True, help="lines of part name, start and end")
    parser.add_argument("--scrapes", required=True, help="what bench/scrape.py wrote")
    parser.add_argument("--requests-on", required=True)
    parser.add_argument("--requests-off", required=True)
    parser.add_argument("--peer-logs-on", nargs="+", required=True)
    parser.add_argument("--peer-logs-off", nargs="+", required=True)
    parser.add_argument("--interval", type=float, required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--revision", required=True)
    parser.add_argument("--load-start", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()

    try:
        text = section(args, figures(args))
    except (ValueError, KeyError, OSError) as problem:
        print(f"metrics_report: {problem!r}", file=sys.stderr)
        return 1
    report.replace_section(Path(args.doc), text, SECTION)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
