// The far end of the stand-in for navigator.serial: lumo-sim serving a
// pseudo-terminal, and a WebSocket on the loopback address whose messages
// are the bytes written to and read from that terminal.
import { spawn } from 'node:child_process';
import { constants, openSync, closeSync, readFileSync } from 'node:fs';
import { once } from 'node:events';
import { ReadStream, WriteStream } from 'node:tty';
import { WebSocketServer } from 'ws';

export async function startBridge(simPath, simArguments = []) {
  const sim = spawn(simPath, simArguments, { stdio: ['ignore', 'pipe', 'inherit'] });
  const [first] = await once(sim.stdout, 'data');
  const slave = first.toString().trim().split('\n')[0];
  const fd = openSync(slave, constants.O_RDWR | constants.O_NOCTTY);
  const input = new ReadStream(fd);
  const output = new WriteStream(fd);
  let peer = null;
  input.on('data', (bytes) => peer?.send(bytes));
  input.on('error', () => {});
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await once(server, 'listening');
  server.on('connection', (ws) => {
    peer = ws;
    ws.on('message', (bytes) => output.write(bytes));
    ws.on('close', () => { if (peer === ws) { peer = null; } });
  });
  return {
    url: `ws://127.0.0.1:${server.address().port}/`,
    // Ends lumo-sim; answers the dump it left where one was asked for.
    async stop(dumpPath = null) {
      const ended = once(sim, 'exit');
      sim.kill('SIGTERM');
      await ended;
      input.destroy();
      output.destroy();
      try { closeSync(fd); } catch { /* closed with its streams */ }
      for (const client of server.clients) {
        client.terminate();
      }
      await new Promise((resolve) => server.close(resolve));
      return dumpPath ? readFileSync(dumpPath, 'utf8') : '';
    },
  };
}
