// A stand-in for navigator.serial, put into the page before its scripts
// run: each port carries its bytes over a WebSocket to the tests' bridge,
// which hands them to lumo-sim's pseudo-terminal, so the page's own Web
// Serial code talks to the real simulator. It keeps what the page asked of
// it (the line settings, the signals) for the tests to read, and lets them
// plug ports in and pull them out.
(bridgeUrl) => {
  const listeners = { connect: [], disconnect: [] };
  function makePort(productId) {
    const port = {
      info: { usbVendorId: 0x0403, usbProductId: productId },
      readable: null,
      writable: null,
      opened: null,
      signals: null,
      getInfo() { return this.info; },
      async open(options) {
        if (this.readable) {
          throw new DOMException('The port is already open.', 'InvalidStateError');
        }
        const ws = new WebSocket(bridgeUrl);
        ws.binaryType = 'arraybuffer';
        await new Promise((resolve, reject) => {
          ws.onopen = resolve;
          ws.onerror = () => reject(new DOMException('Failed to open serial port.', 'NetworkError'));
        });
        this.opened = options;
        this.ws = ws;
        this.readable = new ReadableStream({
          start(controller) {
            ws.onmessage = (m) => controller.enqueue(new Uint8Array(m.data));
            ws.onclose = () => {
              try {
                controller.error(new DOMException('The device has been lost.', 'NetworkError'));
              } catch (e) {
                // Cancelled already.
              }
            };
          },
        });
        this.writable = new WritableStream({ write(chunk) { ws.send(chunk); } });
      },
      async setSignals(signals) { this.signals = signals; },
      async close() {
        this.ws.onclose = null;
        this.ws.close();
        this.readable = null;
        this.writable = null;
      },
    };
    return port;
  }
  const serial = {
    granted: [makePort(0x6001)],
    asked: 0,
    async getPorts() { return this.granted.slice(); },
    async requestPort() {
      ++this.asked;
      const port = makePort(0x6015);
      this.granted.push(port);
      return port;
    },
    addEventListener(type, listener) { listeners[type]?.push(listener); },
    removeEventListener() {},
    plugIn(productId) {
      const port = makePort(productId);
      this.granted.push(port);
      listeners.connect.forEach((f) => f({ target: port }));
    },
    pullOut(index) {
      const [port] = this.granted.splice(index, 1);
      port.ws?.close();
      listeners.disconnect.forEach((f) => f({ target: port }));
    },
  };
  Object.defineProperty(Navigator.prototype, 'serial', { get: () => serial, configurable: true });
}
