#!/usr/bin/env python3
"""The world scripts/soak runs the monitor against, for --duration seconds, in one process.

- Eight web servers on loopback ports from --web-port up that flap on the schedule of
  soak_schedule.py: each kind (plain, slow, trickling, HTTP errors, empty answers) behaves
  while "up" and "down" as that module says. A server that refuses while down stops
  listening; every request that reaches a server is logged with the state it was served in.
- Eight gateway peers (the --peer program) on UDP ports from --gate-port up, stopped and
  started on the schedule; their lines are logged as they come.
- The metrics endpoint on the port named in --metrics-port-file, scraped every 15 s: the
  alarm of each kind.
- A reader that parses the settings file every second and checks it holds the entries.
- Reset Alarms pressed at the schedule's times through the monitor's window on --display:
  a double-click on the tray icon shows it, a click on the button resets, a click on Hide
  hides it again.
- With --clock-file, the wall clock's offsets of the schedule written to that file, which
  libfaketime re-reads in the monitor.

Everything that happens goes to --events as JSON lines, each with its wall-clock time "t"
(this process's clock, which is never faked). Ends with status 0 after --duration seconds,
1 when something of its own failed.
"""

import argparse
import asyncio
import errno
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time

import soak_schedule as schedule

HEAD_LIMIT = 16 * 1024


class Events:
    def __init__(self, path):
        self.out = open(path, "a", encoding="utf-8")

    def write(self, what, **fields):
        fields = {"t": time.time(), "what": what, **fields}
        self.out.write(json.dumps(fields) + "\n")
        self.out.flush()


class WebServer:
    """One flapping server: its listener and its answers."""

    def __init__(self, slot, port, plan, events):
        self.slot, self.port, self.plan, self.events = slot, port, plan, events
        self.kind = schedule.WEB_KINDS[slot]
        self.listener = None
        self.holder = None

    async def hold(self):
        """Binds the port for the whole run, without listening: while the listener is closed
        a connection is refused, and no other program's outgoing connection can take the
        port (the ports lie in the system's range for those). The listener shares the port.
        Another program's connection may hold it at the start: binding is tried for a while."""
        for attempt in range(600):
            holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
            try:
                holder.bind(("127.0.0.1", self.port))
                self.holder = holder
                return
            except OSError as error:
                holder.close()
                if error.errno != errno.EADDRINUSE or attempt == 599:
                    raise
                await asyncio.sleep(0.1)

    async def listen(self):
        if not self.holder:
            await self.hold()
        self.listener = await asyncio.start_server(
            self.answer, "127.0.0.1", self.port, reuse_address=True, reuse_port=True,
            limit=HEAD_LIMIT)
        self.events.write("listen", slot=self.slot)

    def close(self):
        if self.listener:
            self.listener.close()
            self.listener = None
            self.events.write("close", slot=self.slot)

    async def follow(self, start):
        """Opens and closes the listener at the schedule's times (refusing kinds only)."""
        await self.listen()
        if not self.kind["refuses"]:
            return
        for at, up in schedule.changes(self.plan["web"][self.slot]):
            await asyncio.sleep(max(0.0, start + at - time.time()))
            if up:
                await self.listen()
            else:
                self.close()

    async def answer(self, reader, writer):
        try:
            await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), 10)
        except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, asyncio.TimeoutError,
                ConnectionError):
            writer.close()
            return
        up = schedule.is_up(self.plan["web"][self.slot], time.time() - self.plan["start"])
        self.events.write("request", slot=self.slot, state="up" if up else "down")
        behaviour = self.kind["up" if up else "down"]
        try:
            await asyncio.sleep(behaviour.get("delay", 0))
            if behaviour.get("hang"):
                await asyncio.sleep(behaviour["hang"])
                writer.close()
                return
            status = behaviour.get("status", 200)
            body = b"" if behaviour.get("empty") else (
                f"<html><body><p>Soak server {self.slot}: {'up' if up else 'down'}</p>"
                + "x" * 400 + "</body></html>\n").encode()
            reason = {200: "OK", 500: "Internal Server Error", 503: "Service Unavailable"}
            writer.write((f"HTTP/1.1 {status} {reason[status]}\r\n"
                          "Content-Type: text/html\r\n"
                          f"Content-Length: {len(body)}\r\n"
                          "Connection: close\r\n\r\n").encode())
            pieces = behaviour.get("trickle")
            if pieces:
                seconds, count = pieces
                size = -(-len(body) // count)
                for i in range(0, len(body), size):
                    writer.write(body[i:i + size])
                    await writer.drain()
                    await asyncio.sleep(seconds / count)
            else:
                writer.write(body)
            await writer.drain()
            writer.close()
            await writer.wait_closed()
        except ConnectionError:
            pass


class Peer:
    """One gateway peer process, started and stopped on the schedule."""

    def __init__(self, slot, port, args, events):
        self.slot, self.port, self.args, self.events = slot, port, args, events
        self.process = None
        self.reader = None

    async def start(self):
        env = dict(os.environ, XDG_CONFIG_HOME=self.args.peer_home,
                   XDG_STATE_HOME=self.args.peer_home)
        self.process = await asyncio.create_subprocess_exec(
            "setpriv", "--pdeathsig", "KILL", "--", self.args.peer, "--port", str(self.port),
            "--bind", "127.0.0.1", "--seed1", str(self.args.seed1), "--seed2",
            str(self.args.seed2), stdout=asyncio.subprocess.PIPE,
            stderr=asyncio.subprocess.STDOUT, env=env)
        listening = asyncio.get_running_loop().create_future()
        self.reader = asyncio.create_task(self.read(self.process, listening))
        await asyncio.wait_for(listening, 20)
        self.events.write("peer-start", slot=self.slot, pid=self.process.pid)

    async def read(self, process, listening):
        while line := await process.stdout.readline():
            text = line.decode("utf-8", "replace").rstrip("\n")
            self.events.write("peer-line", slot=self.slot, line=text)
            if text.startswith("listening on") and not listening.done():
                listening.set_result(True)
        if not listening.done():
            listening.set_exception(RuntimeError(f"peer {self.slot} ended at its start"))

    async def stop(self):
        if not self.process:
            return
        process, self.process = self.process, None
        process.terminate()
        try:
            await asyncio.wait_for(process.wait(), 5)
        except asyncio.TimeoutError:
            process.kill()
            await process.wait()
        await self.reader
        self.events.write("peer-stop", slot=self.slot, status=process.returncode)

    async def follow(self, plan):
        await self.start()
        for at, up in schedule.changes(plan["gateway"][self.slot]):
            await asyncio.sleep(max(0.0, plan["start"] + at - time.time()))
            if up:
                await self.start()
            else:
                await self.stop()


ALARM = re.compile(r'^tarvik_alarm\{kind="(\w+)"\} (\S+)', re.M)


def scrape_once(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    try:
        connection.request("GET", "/metrics")
        response = connection.getresponse()
        body = response.read().decode("utf-8", "replace")
    finally:
        connection.close()
    if response.status != 200:
        raise RuntimeError(f"/metrics answered {response.status}")
    return {kind: int(float(value)) for kind, value in ALARM.findall(body)}


async def scraper(args, plan, events, end):
    # The monitor listens on a port the system picks, which scripts/soak writes down.
    while True:
        try:
            with open(args.metrics_port_file, encoding="ascii") as named:
                port = int(named.read())
            break
        except (OSError, ValueError):
            await asyncio.sleep(0.2)
    due = plan["start"]
    while True:
        due += schedule.SCRAPE_S
        if due > end:
            return
        await asyncio.sleep(max(0.0, due - time.time()))
        asked = time.time()
        try:
            alarms = await asyncio.to_thread(scrape_once, port)
            events.write("scrape", asked=asked, alarm=alarms)
        except (OSError, http.client.HTTPException, RuntimeError) as problem:
            events.write("scrape-failed", asked=asked, problem=str(problem))


def entries_held(text):
    """Why the settings text does not hold the soak's entries, or None when it does."""
    section, values = None, {}
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line and section == "Mon":
            key, _, value = line.partition("=")
            values[key.strip().lower()] = value.strip()
    wanted = {"noofservers": str(schedule.SERVERS), "noofgateways": str(schedule.GATEWAYS)}
    for i in range(schedule.SERVERS):
        wanted[f"mname{i}"] = f"Web {i}"
    for i in range(schedule.GATEWAYS):
        wanted[f"gatewayname{i}"] = f"Gate {i}"
    for key, value in wanted.items():
        if values.get(key) != value:
            return f"{key} is {values.get(key)!r}, not {value!r}"
    for i in range(schedule.SERVERS):
        if not values.get(f"url{i}", "").startswith("http://127.0.0.1:"):
            return f"url{i} is {values.get(f'url{i}')!r}"
    return None


async def settings_reader(args, plan, events, end):
    due = plan["start"]
    while True:
        due += 1.0
        if due > end:
            return
        await asyncio.sleep(max(0.0, due - time.time()))
        try:
            with open(args.settings, encoding="utf-8") as settings:
                problem = entries_held(settings.read())
        except (OSError, UnicodeDecodeError) as error:
            problem = f"cannot read: {error}"
        events.write("settings", ok=problem is None, **({"problem": problem} if problem else {}))


def xdotool(display, *arguments):
    done = subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=20, check=False)
    return done.stdout


def monitor_windows(display):
    windows = []
    for wid in xdotool(display, "search", "--onlyvisible", "--class", "^tarvik$").split():
        values = dict(line.split("=", 1) for line in
                      xdotool(display, "getwindowgeometry", "--shell", wid).split() if "=" in line)
        try:
            windows.append((wid, int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                            int(values["HEIGHT"])))
        except (KeyError, ValueError):
            continue
    return windows


def click(display, x, y, repeat=1):
    xdotool(display, "mousemove", "--sync", str(x), str(y))
    xdotool(display, "click", "--repeat", str(repeat), "--delay", "80", "1")


def main_window(display):
    for window in monitor_windows(display):
        if window[3] > 300:
            return window
    return None


def press_reset(display):
    """Shows the main window from the tray, presses Reset Alarms, hides the window again.

    Returns the time of the click on Reset Alarms, and a problem or None."""
    shown = main_window(display)
    if not shown:
        icons = [w for w in monitor_windows(display) if 0 < w[3] <= 64 and w[2] < 64]
        if not icons:
            return None, "no tray icon on the screen"
        _, x, y, width, height = icons[0]
        click(display, x + width // 2, y + height // 2, repeat=2)
        deadline = time.monotonic() + 20
        while not (shown := main_window(display)) and time.monotonic() < deadline:
            time.sleep(0.25)
        if not shown:
            return None, "the main window did not come after a double-click on the tray icon"
    _, x, y, width, height = shown
    # The window is laid out in twips: 9270 by 6210; the buttons are 480 twips square.
    at = lambda tx, ty: (x + tx * width // 9270, y + ty * height // 6210)
    click(display, *at(5280 + 240, 5160 + 240))
    pressed = time.time()
    click(display, *at(8400 + 240, 5160 + 240))
    deadline = time.monotonic() + 20
    while main_window(display) and time.monotonic() < deadline:
        time.sleep(0.25)
    if main_window(display):
        return pressed, "the main window stayed on the screen after Hide"
    # The pointer rests in a corner, over nothing.
    xdotool(display, "mousemove", "--sync", "0", "1199")
    return pressed, None


async def resetter(args, plan, events):
    for at in plan["resets"]:
        await asyncio.sleep(max(0.0, plan["start"] + at - time.time()))
        began = time.time()
        pressed, problem = await asyncio.to_thread(press_reset, args.display)
        events.write("reset", began=began, pressed=pressed, ended=time.time(),
                     **({"problem": problem} if problem else {}))


async def clock(args, plan, events):
    def write(offset):
        partial = args.clock_file + ".part"
        with open(partial, "w", encoding="ascii") as out:
            out.write(f"{offset:+d}\n")
        os.replace(partial, args.clock_file)
        events.write("clock", offset=offset)

    write(0)
    for at, offset in plan["clock"]:
        await asyncio.sleep(max(0.0, plan["start"] + at - time.time()))
        write(offset)


async def run(args):
    events = Events(args.events)
    plan = schedule.plan(args.duration, args.clock_file is not None, time.time())
    plan["web_ports"] = [args.web_port + i for i in range(schedule.SERVERS)]
    plan["gate_ports"] = [args.gate_port + i for i in range(schedule.GATEWAYS)]
    with open(args.schedule, "w", encoding="utf-8") as out:
        json.dump(plan, out, indent=1)
    end = plan["start"] + args.duration
    servers = [WebServer(i, port, plan, events) for i, port in enumerate(plan["web_ports"])]
    peers = [Peer(i, port, args, events) for i, port in enumerate(plan["gate_ports"])]
    tasks = [asyncio.create_task(s.follow(plan["start"])) for s in servers]
    tasks += [asyncio.create_task(p.follow(plan)) for p in peers]
    if args.clock_file:
        tasks.append(asyncio.create_task(clock(args, plan, events)))
    # Ready once every server listens and every peer answers: the monitor may start.
    while not all(s.listener for s in servers) or not all(p.process for p in peers):
        for task in tasks:
            if task.done() and task.exception():
                raise task.exception()
        await asyncio.sleep(0.05)
    with open(args.ready, "w", encoding="ascii") as out:
        out.write("ready\n")
    events.write("ready")
    tasks += [asyncio.create_task(scraper(args, plan, events, end)),
              asyncio.create_task(settings_reader(args, plan, events, end)),
              asyncio.create_task(resetter(args, plan, events))]

    stop = asyncio.Event()
    signalled = []
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, lambda: (signalled.append(True), stop.set()))
    stopper = asyncio.create_task(stop.wait())
    timer = asyncio.create_task(asyncio.sleep(max(0.0, end - time.time())))
    pending = set(tasks) | {stopper, timer}
    status = 0
    while timer in pending and stopper in pending:
        done, pending = await asyncio.wait(pending, return_when=asyncio.FIRST_COMPLETED)
        for task in done:
            if task not in (stopper, timer) and task.exception():
                print(f"soak_world: {task.exception()!r}", file=sys.stderr)
                status = 1
                pending.discard(stopper)
    for task in pending:
        task.cancel()
    for peer in peers:
        await peer.stop()
    for server in servers:
        server.close()
    events.write("end", stopped=bool(signalled))
    return 1 if signalled else status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--duration", type=float, required=True, help="seconds")
    parser.add_argument("--web-port", type=int, required=True)
    parser.add_argument("--gate-port", type=int, required=True)
    parser.add_argument("--metrics-port-file", required=True,
                        help="where the metrics endpoint's port is written once known")
    parser.add_argument("--peer", required=True, help="the gateway peer program")
    parser.add_argument("--peer-home", required=True, help="the peers' XDG folders")
    parser.add_argument("--seed1", type=int, required=True)
    parser.add_argument("--seed2", type=int, required=True)
    parser.add_argument("--settings", required=True, help="the monitor's settings file")
    parser.add_argument("--display", required=True)
    parser.add_argument("--clock-file", help="libfaketime's timestamp file: jump the clock")
    parser.add_argument("--events", required=True, help="JSON lines, appended to")
    parser.add_argument("--schedule", required=True, help="the plan, written as JSON")
    parser.add_argument("--ready", required=True, help="written once servers and peers run")
    sys.exit(asyncio.run(run(parser.parse_args())))


if __name__ == "__main__":
    main()
