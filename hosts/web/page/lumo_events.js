// The page's side of the one queue between the page and the window's
// module. Clicks, keys, timer ticks, device changes and requests are queued
// here; the module takes them one at a time with lumoPage.nextEvent(), the
// only way into it once it runs, so that a single wait is in flight at any
// time. A tick of a timer that already waits is not queued again: missed
// ticks are not made up.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});

(function (page) {
  const queue = [];
  let waiter = null;

  function sameTimer(a, b) {
    return a.kind === 'timer' && b.kind === 'timer' && a.dialog === b.dialog &&
      a.control === b.control && a.timer === b.timer;
  }

  page.push = function (event) {
    // What the user did goes with the focus it was done in: by the time the
    // window takes it, a click may have moved the focus on.
    if (event.dialog !== undefined && event.kind !== 'timer' && page.focused) {
      event.focus = page.focused(event.dialog);
    }
    if (event.kind === 'timer' && queue.some((q) => sameTimer(q, event))) {
      return;
    }
    if (event.kind === 'mousemove') {
      const at = queue.findIndex((q) => q.kind === 'mousemove' && q.control === event.control);
      if (at >= 0) {
        queue.splice(at, 1);
      }
    }
    queue.push(event);
    if (waiter !== null) {
      const wake = waiter;
      waiter = null;
      wake();
    }
  };

  page.nextEvent = async function () {
    while (queue.length === 0) {
      await new Promise((resolve) => { waiter = resolve; });
    }
    return JSON.stringify(queue.shift());
  };

  // A timer killed, or a dialog gone: its ticks already queued never arrive.
  page.dropQueued = function (test) {
    for (let i = queue.length - 1; i >= 0; --i) {
      if (test(queue[i])) {
        queue.splice(i, 1);
      }
    }
  };

  // The page's clock runs in a worker of its own: a browser slows the timers
  // of a page in a tab that is not shown (to one a second, later one a
  // minute), and an upload in a tab left behind would all but stop. Where no
  // worker can be had, the page's own timers serve.
  const clock = (function () {
    const source = 'const timers = new Map();\n' +
      'onmessage = (e) => {\n' +
      '  const m = e.data;\n' +
      '  clearInterval(timers.get(m.key));\n' +
      '  timers.delete(m.key);\n' +
      '  if (m.every) { timers.set(m.key, setInterval(() => postMessage(m.key), m.ms)); }\n' +
      '  else if (m.ms >= 0) { setTimeout(() => postMessage(m.key), m.ms); }\n' +
      '};\n';
    try {
      const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      const calls = new Map();
      let keys = 0;
      worker.onmessage = (e) => {
        const call = calls.get(e.data);
        if (call && !call.every) {
          calls.delete(e.data);
        }
        call?.f();
      };
      return {
        every(ms, f) {
          const key = ++keys;
          calls.set(key, { f, every: true });
          worker.postMessage({ key, ms, every: true });
          return key;
        },
        after(ms, f) {
          const key = ++keys;
          calls.set(key, { f, every: false });
          worker.postMessage({ key, ms, every: false });
        },
        stop(key) {
          calls.delete(key);
          worker.postMessage({ key, ms: -1, every: false });
        },
      };
    } catch (e) {
      return {
        every: (ms, f) => setInterval(f, ms),
        after: (ms, f) => setTimeout(f, ms),
        stop: (key) => clearInterval(key),
      };
    }
  })();

  // Timers of the dialogs, periodic, their ticks queued as events.
  const timers = new Map();
  function timerKey(dialog, control, timer) {
    return dialog + '/' + control + '/' + timer;
  }
  page.setTimer = function (dialog, control, timer, period) {
    page.killTimer(dialog, control, timer);
    const handle = clock.every(Math.max(period, 1),
      () => page.push({ kind: 'timer', dialog, control, timer }));
    timers.set(timerKey(dialog, control, timer), handle);
  };
  page.killTimer = function (dialog, control, timer) {
    const key = timerKey(dialog, control, timer);
    if (timers.has(key)) {
      clock.stop(timers.get(key));
      timers.delete(key);
    }
    page.dropQueued((q) => q.kind === 'timer' && q.dialog === dialog && q.control === control &&
      q.timer === timer);
  };
  page.killTimersOf = function (dialog) {
    for (const [key, handle] of timers) {
      if (key.startsWith(dialog + '/')) {
        clock.stop(handle);
        timers.delete(key);
      }
    }
    page.dropQueued((q) => q.dialog === dialog);
  };

  // Waits that let the page run. A nested setTimeout is held to at least
  // 4 ms, so the last few milliseconds go by a message channel instead.
  const channel = new MessageChannel();
  let ticked = [];
  channel.port1.onmessage = () => {
    const wake = ticked;
    ticked = [];
    wake.forEach((f) => f());
  };
  function nextTick() {
    return new Promise((resolve) => {
      ticked.push(resolve);
      channel.port2.postMessage(0);
    });
  }
  page.sleepUntil = async function (deadline) {
    for (;;) {
      const left = deadline - performance.now();
      if (left <= 0) {
        return;
      }
      if (left > 6) {
        await new Promise((resolve) => clock.after(left - 5, resolve));
      } else {
        await nextTick();
      }
    }
  };

  // Requests of the page (and of its tests) that the module answers
  // between two messages: the Demo's memory, a fault to switch on.
  const answers = new Map();
  let tickets = 0;
  page.request = function (what, argument) {
    const ticket = ++tickets;
    return new Promise((resolve) => {
      answers.set(ticket, resolve);
      page.push({ kind: 'request', what, text: argument || '', ticket });
    });
  };
  page.answer = function (ticket, text) {
    const resolve = answers.get(ticket);
    answers.delete(ticket);
    if (resolve) {
      resolve(text);
    }
  };
})(lumoPage);
