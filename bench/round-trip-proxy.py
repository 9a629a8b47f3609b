#!/usr/bin/env python3
"""round-trip-proxy.py: a TCP proxy on loopback that counts a client's round trips.

    round-trip-proxy.py LISTEN_PORT TARGET_PORT   (both on 127.0.0.1)

A round trip is counted each time the client sends after the server last spoke (or
first): the client then waits for an answer, which is what a slow link makes it pay
for. Requests the client sends one after another without waiting count once. When a
connection ends, one line goes to standard output:

    connection N: R round trips, U bytes up, D bytes down

With RT_LOG=1 in the environment, each round trip also prints "BURST <unix time>", to
line up with a client's own log of its statements.
"""
import asyncio
import socket
import os
import sys
import time

LOG = os.environ.get("RT_LOG") == "1"


class Count:
    def __init__(self):
        self.round_trips = 0
        self.up = 0
        self.down = 0
        self.last = "server"


async def pump(reader, writer, count, side):
    try:
        while True:
            data = await reader.read(1 << 16)
            if not data:
                break
            if side == "client":
                if count.last == "server":
                    count.round_trips += 1
                    if LOG:
                        print("BURST %.6f" % time.time(), flush=True)
                count.up += len(data)
            else:
                count.down += len(data)
            count.last = side
            writer.write(data)
            await writer.drain()
    except (ConnectionResetError, OSError):
        pass
    try:
        writer.write_eof()
    except (OSError, RuntimeError):
        pass


connections = 0


async def handle(creader, cwriter, target):
    global connections
    connections += 1
    number = connections
    try:
        sreader, swriter = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        cwriter.close()
        return
    for w in (cwriter, swriter):
        s = w.get_extra_info("socket")
        if s is not None:
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    count = Count()
    await asyncio.gather(pump(creader, swriter, count, "client"), pump(sreader, cwriter, count, "server"))
    for w in (cwriter, swriter):
        try:
            w.close()
        except OSError:
            pass
    print("connection %d: %d round trips, %d bytes up, %d bytes down"
          % (number, count.round_trips, count.up, count.down), flush=True)


async def main():
    listen, target = int(sys.argv[1]), int(sys.argv[2])
    server = await asyncio.start_server(lambda r, w: handle(r, w, target), "127.0.0.1", listen)
    print("round-trip-proxy: 127.0.0.1:%d -> 127.0.0.1:%d" % (listen, target), flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
