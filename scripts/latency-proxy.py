#!/usr/bin/env python3
"""A loopback TCP proxy that adds network latency in front of a server, for the sync benchmark.

Every byte a client sends reaches the server DELAY_MS later than it was sent, as on a link with that round-trip
time; the answers flow back at once. The proxy works below HTTP, so chunked and streamed bodies, keep-alive
connections and "Expect: 100-continue" pass through unchanged, and any client (Velmora, rclone) works through it.

    latency-proxy.py UPSTREAM_PORT DELAY_MS PORT_FILE

Listens on a free loopback port, writes it to PORT_FILE once listening, and runs until it is killed.
"""
import asyncio
import os
import sys


async def delayed_pump(reader, writer, delay):
    """Forwards `reader` to `writer`, each piece `delay` seconds after it arrived, in order."""
    if delay <= 0:
        while piece := await reader.read(256 * 1024):
            writer.write(piece)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()
        return
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def receive():
        while True:
            piece = await reader.read(256 * 1024)
            await queue.put((loop.time() + delay, piece))
            if not piece:
                return

    async def send():
        while True:
            due, piece = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not piece:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(piece)
            await writer.drain()

    await asyncio.gather(receive(), send())


async def main():
    upstream_port, delay_ms, port_file = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    delay = delay_ms / 1000.0

    async def serve(client_reader, client_writer):
        try:
            upstream_reader, upstream_writer = await asyncio.open_connection("127.0.0.1", upstream_port)
        except OSError:
            client_writer.close()
            return
        directions = [asyncio.ensure_future(delayed_pump(client_reader, upstream_writer, delay)),
                      asyncio.ensure_future(delayed_pump(upstream_reader, client_writer, 0))]
        try:
            # Once one side has closed, what is still on its way in the other direction gets a few seconds.
            _, pending = await asyncio.wait(directions, return_when=asyncio.FIRST_COMPLETED)
            if pending:
                await asyncio.wait(pending, timeout=delay + 5)
        finally:
            for direction in directions:
                direction.cancel()
            await asyncio.gather(*directions, return_exceptions=True)
            for writer in (client_writer, upstream_writer):
                writer.close()

    server = await asyncio.start_server(serve, "127.0.0.1", 0, backlog=256)
    port = server.sockets[0].getsockname()[1]
    with open(port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.replace(port_file + ".tmp", port_file)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
