// The dialogs drawn in HTML, their controls made by lumo_controls.js at the
// pixel rectangles the module converts from the template's dialog units.
// The element's state is the control's state: the module reads and writes it
// through the calls below. Where a Windows dialog behaves unlike HTML, the
// Windows way is kept: a control that disables itself keeps the focus and
// Tab goes on from it, Esc is the dialog's own command, a modal box blocks
// its owner.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});

(function (page) {
  const dialogs = new Map();
  let pointer = { x: 0, y: 0 };
  document.addEventListener('mousemove', (e) => { pointer = { x: e.clientX, y: e.clientY }; },
    true);

  function desk() {
    return document.getElementById('lumo-desk');
  }

  const mnemonicFree = (text, noPrefix) => page.mnemonicFree(text, noPrefix);

  page.openDialog = function (num, layoutText) {
    const layout = JSON.parse(layoutText);
    const frame = document.createElement('div');
    frame.className = 'lumo-dialog';
    frame.dataset.dialog = num;
    frame.setAttribute('role', 'dialog');
    frame.setAttribute('aria-label', layout.caption);
    const title = frame.appendChild(document.createElement('div'));
    title.className = 'lumo-title';
    title.appendChild(document.createElement('span')).textContent = layout.caption;
    if (layout.closeBox) {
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
    client.style.width = layout.width + 'px';
    client.style.height = layout.height + 'px';
    client.style.font = layout.font;
    const d = { num, frame, client, controls: new Map(), parked: 0, menu: [] };
    layout.controls.forEach((c) => {
      const control = page.makeControl(d, c);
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
    const owner = dialogs.get(layout.owner);
    if (owner) {
      owner.frame.classList.add('lumo-blocked');
      owner.frame.inert = true;
    }
    d.owner = owner;
    dialogs.set(num, d);
    desk().appendChild(frame);
    if (owner && layout.centerOnOwner) {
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
    const from = order.findIndex((c) => c.desc.id === d.parked);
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
      entry.setAttribute('role', item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem');
      if (item.checked !== undefined) {
        entry.setAttribute('aria-checked', item.checked ? 'true' : 'false');
      }
      entry.disabled = item.enabled === false;
      entry.textContent = (item.checked ? '\u2713 ' : '') + mnemonicFree(item.text, false);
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
    const shown = mnemonicFree(text, c.desc.noPrefix);
    switch (c.desc.kind) {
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
    if (c.desc.kind === 'edit') {
      return c.input.value;
    }
    return c.text !== undefined ? c.text : c.desc.caption;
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
        return c.desc.id;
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
    if (c && c.desc.kind === 'radio') {
      c.input.checked = checked;
    }
  };
  page.isChecked = function (num, id) {
    const c = control(num, id);
    return c && c.desc.kind === 'radio' ? c.input.checked : false;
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
  // An entry greyed out or not, checked or not, as Windows' menu keeps them.
  page.setMenuItem = function (num, command, enabled, checked) {
    const d = dialogs.get(num);
    const item = d ? d.menu.find((entry) => entry.command === command) : undefined;
    if (item) {
      if (enabled !== null) {
        item.enabled = enabled;
      }
      if (checked !== null) {
        item.checked = checked;
      }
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
