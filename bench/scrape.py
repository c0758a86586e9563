#!/usr/bin/env python3
"""Scrapes the monitor's metrics endpoint for scripts/bench, one JSON line per run.

batch:  --count N requests of --path back to back, on one kept-alive connection as
        Prometheus scrapes (or a fresh connection each with --fresh). The CPU of the
        process --pid, summed over its threads and kept per thread (procsampler.Process),
        is read just before the first request and just after the last, so that what the
        scrapes cost is not blurred by a sampling interval.
hammer: requests of --path back to back on one kept-alive connection for --duration
        seconds, as fast as the server answers; counts them and their times.

Every answer must be 200 with a body, or the run fails (exit status 1).
"""

import argparse
import http.client
import json
import sys
import time

from procsampler import Process


def fetch(connection, path):
    connection.request("GET", path, headers={"Accept": "text/plain"})
    response = connection.getresponse()
    body = response.read()
    if response.status != 200 or not body:
        raise RuntimeError(f"{path} answered {response.status} with {len(body)} bytes")
    return len(body)


def cpu(process):
    figures = process.sample()
    if figures is None:
        raise RuntimeError(f"the process {process.pid} has gone")
    return {"cpu_ns": figures["cpu_ns"], "voluntary": figures["voluntary"],
            "tasks": {tid: [name, ns] for tid, (name, ns, _) in figures["tasks"].items()}}


def batch(args):
    process = Process("monitor", args.pid, threads=True)
    connection = None if args.fresh else http.client.HTTPConnection(args.host, args.port)
    if connection:
        fetch(connection, args.path)  # the connection is open before the count starts
    before, start = cpu(process), time.time()
    size = 0
    for _ in range(args.count):
        if args.fresh:
            fresh = http.client.HTTPConnection(args.host, args.port)
            size = fetch(fresh, args.path)
            fresh.close()
        else:
            size = fetch(connection, args.path)
    end, after = time.time(), cpu(process)
    if connection:
        connection.close()
    return {"mode": "batch", "path": args.path, "fresh": args.fresh, "count": args.count,
            "bytes": size, "start": start, "end": end, "before": before, "after": after}


def hammer(args):
    connection = http.client.HTTPConnection(args.host, args.port)
    times = []
    start = time.time()
    deadline = time.monotonic() + args.duration
    size = 0
    while True:
        began = time.monotonic()
        if began >= deadline:
            break
        size = fetch(connection, args.path)
        times.append(time.monotonic() - began)
    end = time.time()
    connection.close()
    times.sort()
    return {"mode": "hammer", "path": args.path, "count": len(times), "bytes": size,
            "start": start, "end": end,
            "median_ms": times[len(times) // 2] * 1e3 if times else None,
            "p99_ms": times[int(len(times) * 0.99)] * 1e3 if times else None,
            "max_ms": times[-1] * 1e3 if times else None}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=("batch", "hammer"))
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--path", default="/metrics")
    parser.add_argument("--count", type=int, default=1000, help="batch: requests")
    parser.add_argument("--fresh", action="store_true", help="batch: a connection a request")
    parser.add_argument("--pid", type=int, help="batch: the monitor's process id")
    parser.add_argument("--duration", type=float, default=60.0, help="hammer: seconds")
    parser.add_argument("--out", required=True, help="JSON lines file, appended to")
    args = parser.parse_args()
    if args.mode == "batch" and args.pid is None:
        parser.error("batch needs --pid")
    try:
        record = batch(args) if args.mode == "batch" else hammer(args)
    except (OSError, http.client.HTTPException, RuntimeError) as problem:
        print(f"scrape: {problem}", file=sys.stderr)
        return 1
    with open(args.out, "a", encoding="utf-8") as out:
        out.write(json.dumps(record) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
