#!/usr/bin/env python3
"""Static web servers on loopback for scripts/bench, all in one quiet process.

Listens on --live ports of 127.0.0.1 (the free ones from --first-port up, or picked by the
system) and answers every request with a tiny page, then closes the connection. It also
holds --dead ports bound but not listening: a connection to them is refused at once, and no
other program can take them meanwhile. The ports are written to --ports as three lines,
"live P...", "dead P..." and "next P" (the port after the last taken), once all are bound.
Each request is logged to --log as "<unix time> <port> <user agent>", so the bench can tell
the monitor's web cycles from monit's. Idle, the process sleeps in epoll with no timer, so it
neither wakes up nor disturbs what is measured.
"""

import argparse
import asyncio
import os
import signal
import socket
import time

HEAD_LIMIT = 16 * 1024
READ_TIMEOUT_S = 10


def page(port):
    body = f"<html><body><p>Bench server {port}</p></body></html>\n".encode()
    head = (
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/html\r\n"
        f"Content-Length: {len(body)}\r\n"
        "Connection: close\r\n\r\n"
    ).encode()
    return head + body


def user_agent(head):
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"user-agent":
            return value.strip().decode("latin-1") or "-"
    return "-"


async def answer(port, log, reader, writer):
    try:
        head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), READ_TIMEOUT_S)
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, asyncio.TimeoutError,
            ConnectionError):
        writer.close()
        return
    log.write(f"{time.time():.6f} {port} {user_agent(head)}\n")
    log.flush()
    try:
        writer.write(page(port))
        await writer.drain()
        writer.close()
        await writer.wait_closed()
    except ConnectionError:
        pass


class Ports:
    """Binds sockets to free ports: from a first one upward, skipping those in use, or any
    free one the system picks when the first is 0."""

    def __init__(self, first):
        self.next = first

    def bind(self, sock):
        while True:
            try:
                sock.bind(("127.0.0.1", self.next))
            except OSError:
                if self.next == 0 or self.next >= 65535:
                    raise
                self.next += 1
                continue
            if self.next:
                self.next += 1
            return sock.getsockname()[1]


async def serve(args):
    log = open(args.log, "a", encoding="utf-8")
    servers = []
    ports = Ports(args.first_port)
    for _ in range(args.live):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        port = ports.bind(sock)
        servers.append(await asyncio.start_server(
            lambda r, w, p=port: answer(p, log, r, w), sock=sock, limit=HEAD_LIMIT))
    live = [s.sockets[0].getsockname()[1] for s in servers]

    held = []
    for _ in range(args.dead):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        ports.bind(sock)
        held.append(sock)
    dead = [s.getsockname()[1] for s in held]

    partial = args.ports + ".part"
    with open(partial, "w", encoding="ascii") as out:
        out.write("live " + " ".join(map(str, live)) + "\n")
        out.write("dead " + " ".join(map(str, dead)) + "\n")
        out.write(f"next {ports.next}\n")
    os.replace(partial, args.ports)

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stop.set)
    await stop.wait()
    for server in servers:
        server.close()
    log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--live", type=int, default=8)
    parser.add_argument("--dead", type=int, default=8)
    parser.add_argument("--first-port", type=int, default=0,
                        help="lowest port to take (default 0: any the system picks)")
    parser.add_argument("--ports", required=True, help="file the ports are written to")
    parser.add_argument("--log", required=True, help="request log, appended to")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
