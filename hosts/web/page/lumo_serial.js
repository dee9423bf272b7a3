// Serial ports through Web Serial (navigator.serial): the ports this page
// has been granted, each named by its USB vendor and product ids since the
// browser tells no names, opened at 19200 baud 8N1 with DTR off; the bytes
// received wait in a buffer the module reads. A name is the vendor and
// product id as lsusb shows them ("0403:6001"), short enough for the
// window's status line whole. Ports plugged in and out are
// device changes of the window, told after a settle delay.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});

(function (page) {
  const kSettleMs = 250;
  const kWriteTimeoutMs = 2000;
  const serial = {
    available: typeof navigator !== 'undefined' && 'serial' in navigator,
    named: [],  // { name, port }, in the order the browser grants them
    lines: new Map(),  // name to the open line
  };
  page.serial = serial;

  function hex4(n) {
    return n.toString(16).toUpperCase().padStart(4, '0');
  }

  function baseName(port) {
    const info = port.getInfo ? port.getInfo() : {};
    if (info.usbVendorId !== undefined) {
      return hex4(info.usbVendorId).toLowerCase() + ':' + hex4(info.usbProductId || 0).toLowerCase();
    }
    return 'Serial port';
  }

  // Names stay with their port while it is granted; a second adapter of the
  // same kind is told apart by a number.
  serial.refresh = async function () {
    if (!serial.available) {
      return;
    }
    const granted = await navigator.serial.getPorts();
    const kept = serial.named.filter((n) => granted.includes(n.port));
    for (const port of granted) {
      if (kept.some((n) => n.port === port)) {
        continue;
      }
      const base = baseName(port);
      let name = base;
      for (let i = 2; kept.some((n) => n.name === name); ++i) {
        name = base + '#' + i;
      }
      kept.push({ name, port });
    }
    serial.named = kept;
  };

  serial.names = function () {
    return JSON.stringify(serial.named.map((n) => n.name));
  };

  function changed() {
    serial.refresh().then(() => setTimeout(() => page.push({ kind: 'device' }), kSettleMs));
  }
  if (serial.available) {
    navigator.serial.addEventListener('connect', changed);
    navigator.serial.addEventListener('disconnect', changed);
  }

  function failure(error) {
    const name = error && error.name ? error.name : 'Error';
    const text = error && error.message ? error.message : String(error);
    if (name === 'InvalidStateError') {
      return 'busy:' + text;
    }
    if (name === 'NotFoundError') {
      return 'missing:' + text;
    }
    if (name === 'SecurityError' || name === 'NotAllowedError') {
      return 'denied:' + text;
    }
    return 'other:' + text;
  }

  // The port a name stands for; the entry that asks for a new port asks the
  // browser's chooser, which the Connect click allows.
  async function portFor(name, newPortName) {
    if (name === newPortName) {
      const port = await navigator.serial.requestPort();
      await serial.refresh();
      page.push({ kind: 'device' });
      return port;
    }
    const entry = serial.named.find((n) => n.name === name);
    return entry ? entry.port : null;
  }

  serial.open = async function (name, newPortName) {
    if (!serial.available) {
      return 'missing:this browser has no Web Serial';
    }
    try {
      const port = await portFor(name, newPortName);
      if (!port) {
        return 'missing:no such port';
      }
      await port.open({ baudRate: 19200, dataBits: 8, parity: 'none', stopBits: 1,
        flowControl: 'none' });
      try {
        await port.setSignals({ dataTerminalReady: false });
      } catch (e) {
        // A port without modem lines: not a failure.
      }
      const line = { port, buffer: [], failed: '', waiters: [], reader: null,
        writer: port.writable.getWriter() };
      serial.lines.set(name, line);
      pump(line);
      return '';
    } catch (e) {
      return failure(e);
    }
  };

  function wake(line) {
    const waiting = line.waiters;
    line.waiters = [];
    waiting.forEach((f) => f());
  }

  async function pump(line) {
    try {
      line.reader = line.port.readable.getReader();
      for (;;) {
        const { value, done } = await line.reader.read();
        if (done) {
          break;
        }
        for (const b of value) {
          line.buffer.push(b);
        }
        wake(line);
      }
    } catch (e) {
      line.failed = failure(e);
      wake(line);
    }
  }

  serial.write = async function (name, bytes) {
    const line = serial.lines.get(name);
    if (!line) {
      return 'other:the port is not open';
    }
    if (line.failed) {
      return line.failed;
    }
    try {
      let timer;
      const late = new Promise((resolve) => {
        timer = setTimeout(() => resolve('late'), kWriteTimeoutMs);
      });
      const result = await Promise.race([line.writer.write(bytes), late]);
      clearTimeout(timer);
      return result === 'late' ? 'other:timed out' : '';
    } catch (e) {
      return failure(e);
    }
  };

  serial.waitForInput = function (name, count, ms) {
    const line = serial.lines.get(name);
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, ms);
      const check = () => {
        if (!line || line.buffer.length >= count || line.failed) {
          clearTimeout(timer);
          resolve();
        } else {
          line.waiters.push(check);
        }
      };
      if (line && line.buffer.length < count && !line.failed) {
        line.waiters.push(check);
      } else if (line) {
        check();
      }
    });
  };

  serial.waiting = function (name) {
    const line = serial.lines.get(name);
    return line ? line.buffer.length : 0;
  };
  serial.failed = function (name) {
    const line = serial.lines.get(name);
    return line ? line.failed : 'other:the port is not open';
  };
  serial.take = function (name, count) {
    const line = serial.lines.get(name);
    return line ? line.buffer.splice(0, count) : [];
  };
  serial.purge = function (name) {
    const line = serial.lines.get(name);
    if (line) {
      line.buffer = [];
    }
  };
  serial.close = async function (name) {
    const line = serial.lines.get(name);
    if (!line) {
      return;
    }
    serial.lines.delete(name);
    try {
      if (line.reader) {
        await line.reader.cancel();
        line.reader.releaseLock();
      }
      line.writer.releaseLock();
      await line.port.close();
    } catch (e) {
      // A port pulled out is closed already.
    }
  };
})(lumoPage);
