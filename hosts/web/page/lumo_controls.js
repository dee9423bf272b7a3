// The controls of a dialog drawn in HTML: each control of a dialog template
// becomes an element placed at its pixel rectangle, and the user's clicks,
// keys and typing on it become queued events. A radio click clears its
// group at once, as Windows' button does before the handler runs; the
// up-down's arrows give the focus to their buddy; Enter in any control but
// a button is the dialog's OK command.
'use strict';

var lumoPage = globalThis.lumoPage || (globalThis.lumoPage = {});

(function (page) {
  page.mnemonicFree = function (text, noPrefix) {
    return noPrefix ? text : text.replace(/&(&?)/g, '$1');
  };
  const mnemonicFree = page.mnemonicFree;

  function place(el, c) {
    el.style.left = c.x + 'px';
    el.style.top = c.y + 'px';
    el.style.width = c.w + 'px';
    el.style.height = c.h + 'px';
  }

  page.makeControl = function (d, c) {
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
            if (other.desc.kind === 'radio' && other.desc.group === c.group) {
              other.input.checked = other.desc === c;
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
    // What a screen reader says: the name the window's template gives, and
    // the status texts as they change.
    if (c.name) {
      input.setAttribute('aria-label', c.name);
    }
    if (c.kind === 'static' && c.id !== -1) {
      el.setAttribute('aria-live', 'polite');
    }
    if (c.disabled) {
      input.disabled = true;
      el.classList.add('lumo-disabled');
    }
    if (c.hidden) {
      el.hidden = true;
    }
    return { desc: c, el, input };
  };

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

})(lumoPage);
