// The dialogs drawn in HTML: each control of a dialog template becomes an
// element placed at its pixel rectangle (the module converts the template's
// dialog units), and the user's clicks, keys and typing become queued
// events. The element's state is the control's state: the module reads and
// writes it through the calls below. Where a Windows dialog behaves unlike
// HTML, the Windows way is kept: a radio click clears its group, a control
// that disables itself keeps the focus, Enter and Esc are the dialog's own
// commands.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});

(function (page) {
  const dialogs = new Map();
  let pointer = { x: 0, y: 0 };
  document.addEventListener('mousemove', (e) => { pointer = { x: e.clientX, y: e.clientY }; },
    true);

  function mnemonicFree(text, noPrefix) {
    return noPrefix ? text : text.replace(/&(&?)/g, '$1');
  }

  function desk() {
    return document.getElementById('lumo-desk');
  }

  function place(el, c) {
    el.style.left = c.x + 'px';
    el.style.top = c.y + 'px';
    el.style.width = c.w + 'px';
    el.style.height = c.h + 'px';
  }

  function makeControl(d, c) {
    let el;
    let focusable;
    switch (c.kind) {
      case 'group':
        el = document.createElement('fieldset');
        el.className = 'lumo-group';
        el.appendChild(document.createElement('legend')).textContent =
          mnemonicFree(c.caption, c.noPrefix);
        break;
      case 'button':
        el = focusable = document.createElement('button');
        el.type = 'button';
        el.className = 'lumo-button';
        el.textContent = mnemonicFree(c.caption, c.noPrefix);
        el.addEventListener('click', () => page.push({ kind: 'click', dialog: d.num, control: c.id }));
        break;
      case 'static':
        el = document.createElement('div');
        el.className = 'lumo-static' + (c.ellipsis ? ' lumo-ellipsis' : '');
        el.style.textAlign = c.align;
        el.textContent = mnemonicFree(c.caption, c.noPrefix);
        if (c.notify) {
          el.addEventListener('click', () => page.push({ kind: 'click', dialog: d.num, control: c.id }));
          el.addEventListener('mousemove', () => page.push({ kind: 'mousemove', dialog: d.num, control: c.id }));
        }
        break;
      case 'picture':
        el = document.createElement('img');
        el.className = 'lumo-picture';
        el.src = 'lumo-logo.bmp';
        el.alt = '';
        break;
      case 'edit':
        el = focusable = document.createElement('input');
        el.type = 'text';
        el.className = 'lumo-edit';
        el.value = c.caption;
        if (c.digits) {
          el.inputMode = 'numeric';
        }
        el.addEventListener('beforeinput', (e) => {
          if (c.digits && e.data && /[^0-9]/.test(e.data)) {
            e.preventDefault();
          }
        });
        // The text typed goes with the change: by the time the window takes
        // it, the program may have written the edit while the typing waited.
        el.addEventListener('input', () => page.push({ kind: 'change', dialog: d.num, control: c.id,
          text: el.value }));
        break;
      case 'updown': {
        el = document.createElement('div');
        el.className = 'lumo-updown';
        for (const [label, delta] of [['\u25B2', -1], ['\u25BC', 1]]) {
          const arrow = el.appendChild(document.createElement('button'));
          arrow.type = 'button';
          arrow.tabIndex = -1;
          arrow.textContent = label;
          arrow.setAttribute('aria-label', delta < 0 ? 'up' : 'down');
          // The arrows take no focus; a press gives it to the buddy, as
          // Windows' up-down control does.
          arrow.addEventListener('mousedown', (e) => {
            e.preventDefault();
            d.controls.get(c.buddy)?.input.focus();
          });
          arrow.addEventListener('click', () =>
            page.push({ kind: 'updown', dialog: d.num, control: c.id, delta }));
        }
        break;
      }
      case 'radio': {
        el = document.createElement('label');
        el.className = 'lumo-radio';
        focusable = el.appendChild(document.createElement('input'));
        focusable.type = 'radio';
        el.appendChild(document.createElement('span')).textContent =
          mnemonicFree(c.caption, c.noPrefix);
        focusable.addEventListener('click', () => {
          // Selected, the rest of its group cleared, before the handler runs.
          for (const other of d.controls.values()) {
            if (other.spec.kind === 'radio' && other.spec.group === c.group) {
              other.input.checked = other.spec === c;
            }
          }
          page.push({ kind: 'click', dialog: d.num, control: c.id });
        });
        break;
      }
      case 'list':
        el = focusable = document.createElement('select');
        el.className = 'lumo-list';
        el.addEventListener('change', () =>
          page.push({ kind: 'select', dialog: d.num, control: c.id, index: el.selectedIndex }));
        break;
      case 'progress':
        el = document.createElement('div');
        el.className = 'lumo-progress';
        el.setAttribute('role', 'progressbar');
        el.appendChild(document.createElement('div')).className = 'lumo-bar';
        break;
      default:
        el = document.createElement('div');
    }
    place(el, c);
    el.dataset.control = c.id;
    const input = focusable || el;
    if (focusable) {
      focusable.tabIndex = c.tabStop ? 0 : -1;
      focusable.addEventListener('keydown', (e) => keyOnControl(d, c, e));
    }
    if (c.disabled) {
      input.disabled = true;
      el.classList.add('lumo-disabled');
    }
    if (c.hidden) {
      el.hidden = true;
    }
    return { spec: c, el, input, low: 0, high: 100, pos: 0 };
  }

  function keyOnControl(d, c, e) {
    const arrows = { ArrowUp: true, ArrowLeft: true, ArrowDown: false, ArrowRight: false };
    if (e.key in arrows && (c.kind === 'radio' || (c.kind === 'edit' && c.buddyArrows))) {
      if (c.kind === 'edit' && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) {
        return;
      }
      e.preventDefault();
      page.push({ kind: 'arrow', dialog: d.num, control: c.id, previous: arrows[e.key] });
    } else if (e.key === 'Enter' && c.kind !== 'button') {
      e.preventDefault();
      page.push({ kind: 'click', dialog: d.num, control: 1 });
    }
  }

  page.openDialog = function (num, specText) {
    const spec = JSON.parse(specText);
    const frame = document.createElement('div');
    frame.className = 'lumo-dialog';
    frame.dataset.dialog = num;
    frame.setAttribute('role', 'dialog');
    frame.setAttribute('aria-label', spec.caption);
    const title = frame.appendChild(document.createElement('div'));
    title.className = 'lumo-title';
    title.appendChild(document.createElement('span')).textContent = spec.caption;
    if (spec.closeBox) {
      const close = title.appendChild(document.createElement('button'));
      close.type = 'button';
      close.className = 'lumo-close';
      close.tabIndex = -1;
      close.setAttribute('aria-label', 'Close');
      close.textContent = '\u2715';
      close.addEventListener('click', () => page.push({ kind: 'close', dialog: num }));
    }
    const client = frame.appendChild(document.createElement('div'));
    client.className = 'lumo-client';
    client.style.width = spec.width + 'px';
    client.style.height = spec.height + 'px';
    client.style.font = spec.font;
    const d = { num, frame, client, controls: new Map(), parked: 0, menu: [] };
    spec.controls.forEach((c) => {
      const control = makeControl(d, c);
      client.appendChild(control.el);
      if (c.id !== -1 && !d.controls.has(c.id)) {
        d.controls.set(c.id, control);
      }
    });
    frame.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        page.push({ kind: 'click', dialog: num, control: 2 });
      } else if (e.key === 'Tab' && d.parked && !frame.contains(document.activeElement)) {
        e.preventDefault();
        tabFromParked(d, e.shiftKey);
      }
    });
    client.addEventListener('contextmenu', (e) => {
      if (e.target === client && d.menu.length > 0) {
        e.preventDefault();
        showMenu(d, e.clientX, e.clientY);
      }
    });
    const owner = dialogs.get(spec.owner);
    if (owner) {
      owner.frame.classList.add('lumo-blocked');
      owner.frame.inert = true;
    }
    d.owner = owner;
    dialogs.set(num, d);
    desk().appendChild(frame);
    if (owner && spec.centerOnOwner) {
      centreOn(frame, owner.frame);
    }
  };

  function centreOn(frame, owner) {
    frame.style.left = (owner.offsetLeft + (owner.offsetWidth - frame.offsetWidth) / 2) + 'px';
    frame.style.top = (owner.offsetTop + (owner.offsetHeight - frame.offsetHeight) / 2) + 'px';
  }

  page.closeDialog = function (num) {
    const d = dialogs.get(num);
    if (!d) {
      return;
    }
    page.killTimersOf(num);
    d.frame.remove();
    dialogs.delete(num);
    if (d.owner) {
      d.owner.frame.classList.remove('lumo-blocked');
      d.owner.frame.inert = false;
    }
  };

  function tabbables(d) {
    return [...d.controls.values()].filter((c) => c.input.tabIndex >= 0 && !c.input.disabled &&
      !c.el.hidden);
  }

  function tabFromParked(d, backwards) {
    const order = [...d.controls.values()];
    const from = order.findIndex((c) => c.spec.id === d.parked);
    const usable = tabbables(d);
    for (let step = 1; step <= order.length; ++step) {
      const next = order[(from + (backwards ? order.length - step : step)) % order.length];
      if (usable.includes(next)) {
        d.parked = 0;
        next.input.focus();
        return;
      }
    }
  }

  function showMenu(d, x, y) {
    const menu = document.createElement('div');
    menu.className = 'lumo-menu';
    menu.setAttribute('role', 'menu');
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
    const done = () => { menu.remove(); document.removeEventListener('mousedown', away, true); };
    const away = (e) => { if (!menu.contains(e.target)) { done(); } };
    for (const item of d.menu) {
      if (item.command === 0) {
        menu.appendChild(document.createElement('hr'));
        continue;
      }
      const entry = menu.appendChild(document.createElement('button'));
      entry.type = 'button';
      entry.setAttribute('role', 'menuitem');
      entry.textContent = mnemonicFree(item.text, false);
      entry.addEventListener('click', () => {
        done();
        page.push({ kind: 'syscommand', dialog: d.num, command: item.command });
      });
    }
    document.body.appendChild(menu);
    document.addEventListener('mousedown', away, true);
    menu.querySelector('button')?.focus();
  }

  function control(num, id) {
    const d = dialogs.get(num);
    return d ? d.controls.get(id) : undefined;
  }

  page.setText = function (num, id, text) {
    const c = control(num, id);
    if (!c) {
      return;
    }
    const shown = mnemonicFree(text, c.spec.noPrefix);
    switch (c.spec.kind) {
      case 'edit': c.input.value = text; break;
      case 'group': c.el.querySelector('legend').textContent = shown; break;
      case 'radio': c.el.querySelector('span').textContent = shown; break;
      case 'list': case 'progress': case 'updown': break;
      default: c.el.textContent = shown;
    }
    c.text = text;
  };
  page.text = function (num, id) {
    const c = control(num, id);
    if (!c) {
      return '';
    }
    if (c.spec.kind === 'edit') {
      return c.input.value;
    }
    return c.text !== undefined ? c.text : c.spec.caption;
  };
  page.setEnabled = function (num, id, enabled) {
    const c = control(num, id);
    if (!c) {
      return;
    }
    const d = dialogs.get(num);
    if (!enabled && document.activeElement === c.input) {
      d.parked = id;  // keeps the focus, as a Windows dialog does
    }
    c.input.disabled = !enabled;
    c.el.querySelectorAll('button').forEach((b) => { b.disabled = !enabled; });
    c.el.classList.toggle('lumo-disabled', !enabled);
    if (enabled && d.parked === id) {
      d.parked = 0;
      if (!d.frame.contains(document.activeElement)) {
        c.input.focus();
      }
    }
  };
  page.isEnabled = function (num, id) {
    const c = control(num, id);
    return c ? !c.input.disabled : false;
  };
  page.setVisible = function (num, id, visible) {
    const c = control(num, id);
    if (c) {
      c.el.hidden = !visible;
    }
  };
  page.isVisible = function (num, id) {
    const c = control(num, id);
    return c ? !c.el.hidden : false;
  };
  page.setToolTip = function (num, id, text) {
    const c = control(num, id);
    if (!c) {
      return;
    }
    if (text) {
      c.el.title = text;
      c.el.setAttribute('aria-description', text);
    } else {
      c.el.removeAttribute('title');
      c.el.removeAttribute('aria-description');
    }
  };
  page.focused = function (num) {
    const d = dialogs.get(num);
    if (!d) {
      return 0;
    }
    for (const c of d.controls.values()) {
      if (c.input === document.activeElement) {
        return c.spec.id;
      }
    }
    return d.frame.contains(document.activeElement) ? 0 : d.parked;
  };
  page.focus = function (num, id) {
    const c = control(num, id);
    if (c) {
      c.input.focus();
    }
  };
  page.setChecked = function (num, id, checked) {
    const c = control(num, id);
    if (c && c.spec.kind === 'radio') {
      c.input.checked = checked;
    }
  };
  page.isChecked = function (num, id) {
    const c = control(num, id);
    return c && c.spec.kind === 'radio' ? c.input.checked : false;
  };
  page.setList = function (num, id, itemsText, selection) {
    const c = control(num, id);
    if (!c) {
      return;
    }
    const items = JSON.parse(itemsText);
    c.input.replaceChildren(...items.map((text) => {
      const option = document.createElement('option');
      option.textContent = text;
      return option;
    }));
    c.input.selectedIndex = selection;
    c.input.title = selection >= 0 ? items[selection] : '';
  };
  page.listSelect = function (num, id, index) {
    const c = control(num, id);
    if (c) {
      c.input.selectedIndex = index;
      c.input.title = index >= 0 ? c.input.options[index].textContent : '';
    }
  };
  page.setProgress = function (num, id, low, high, pos) {
    const c = control(num, id);
    if (!c) {
      return;
    }
    const span = high > low ? high - low : 1;
    const part = Math.min(Math.max((pos - low) / span, 0), 1);
    c.el.firstChild.style.width = (part * 100) + '%';
    c.el.setAttribute('aria-valuemin', low);
    c.el.setAttribute('aria-valuemax', high);
    c.el.setAttribute('aria-valuenow', pos);
  };
  page.addMenuItem = function (num, command, text) {
    const d = dialogs.get(num);
    if (d) {
      d.menu.push({ command, text });
    }
  };
  page.focusFirst = function (num) {
    const d = dialogs.get(num);
    const first = d ? tabbables(d)[0] : undefined;
    if (first) {
      first.input.focus();
    }
  };

  // The message box: modal over its owner, OK ends it.
  page.messageBox = function (num, owner, text, title) {
    const box = document.createElement('div');
    box.className = 'lumo-dialog lumo-message';
    box.dataset.dialog = num;
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-label', title);
    box.appendChild(document.createElement('div')).className = 'lumo-title';
    box.firstChild.textContent = title;
    const body = box.appendChild(document.createElement('div'));
    body.className = 'lumo-message-text';
    body.textContent = text;
    const ok = box.appendChild(document.createElement('button'));
    ok.type = 'button';
    ok.className = 'lumo-button';
    ok.textContent = 'OK';
    const d = { num, frame: box, controls: new Map(), parked: 0, menu: [], owner: dialogs.get(owner) };
    const end = () => page.push({ kind: 'click', dialog: num, control: 1 });
    ok.addEventListener('click', end);
    box.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' || e.key === 'Enter') {
        e.preventDefault();
        end();
      }
    });
    if (d.owner) {
      d.owner.frame.inert = true;
      d.owner.frame.classList.add('lumo-blocked');
    }
    dialogs.set(num, d);
    desk().appendChild(box);
    if (d.owner) {
      centreOn(box, d.owner.frame);
    }
    ok.focus();
  };

  // Measuring the dialog font, as Windows measures a dialog's base units.
  const canvas = document.createElement('canvas').getContext('2d');
  page.measure = function (font, text) {
    canvas.font = font;
    const m = canvas.measureText(text);
    const height = Math.round(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
    return Math.round(m.width) + ',' + height;
  };

  // What a control taken over by the logic asks of its element.
  page.styleControl = function (num, id, css) {
    const c = control(num, id);
    if (c) {
      Object.assign(c.el.style, JSON.parse(css));
    }
  };
  page.controlOrigin = function (num, id) {
    const c = control(num, id);
    if (!c) {
      return '0,0';
    }
    const r = c.el.getBoundingClientRect();
    return Math.round(r.left) + ',' + Math.round(r.top);
  };
  page.pointer = function () {
    return Math.round(pointer.x) + ',' + Math.round(pointer.y);
  };
})(lumoPage);
