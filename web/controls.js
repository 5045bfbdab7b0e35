// The page's controls, made from the table: a slider for each control in a unit, with its value
// and unit beside its name and its marks below, and a group of choices for each that has only
// marks. Every widget is a plain form element, so the keyboard moves it as any other.

// A step of the size 1, 2 or 5 times a power of ten that moves a slider about a hundredth of its
// range per key press.
function stepFor(control) {
  return 10 ** Math.floor(Math.log10((control.maximum - control.minimum) / 100));
}

function digitsOf(step) {
  return Math.max(0, -Math.floor(Math.log10(step)));
}

function slider(control, onChange) {
  const step = stepFor(control);
  const id = `control-${control.symbol}`;
  const box = document.createElement("div");
  box.className = "control";
  const label = document.createElement("label");
  label.htmlFor = id;
  const name = document.createElement("span");
  name.textContent = control.name;
  const shown = document.createElement("output");
  shown.htmlFor = id;
  label.append(name, shown);
  const input = document.createElement("input");
  Object.assign(input, { id, type: "range", min: control.minimum, max: control.maximum, step });
  input.dataset.symbol = control.symbol;
  const show = () => {
    shown.textContent = `${Number(input.value).toFixed(digitsOf(step))} ${control.unit}`.trim();
  };
  input.addEventListener("input", () => {
    show();
    onChange(control.symbol, Number(input.value));
  });
  box.append(label, input);
  if (control.marks.length > 0) {
    const marks = document.createElement("div");
    marks.className = "marks";
    marks.setAttribute("aria-hidden", "true");
    for (const mark of control.marks) {
      const text = document.createElement("span");
      text.textContent = mark.label;
      marks.append(text);
    }
    box.append(marks);
  }
  return {
    element: box,
    set(value) {
      input.value = String(value);
      show();
    },
    value: () => Number(input.value),
  };
}

function choices(control, onChange) {
  const box = document.createElement("div");
  box.className = "control";
  const group = document.createElement("fieldset");
  const legend = document.createElement("legend");
  legend.textContent = control.name;
  group.append(legend);
  const row = document.createElement("div");
  row.className = "row";
  const inputs = control.marks.map((mark) => {
    const label = document.createElement("label");
    const input = document.createElement("input");
    Object.assign(input, { type: "radio", name: control.symbol, value: String(mark.value) });
    input.dataset.symbol = control.symbol;
    input.addEventListener("change", () => onChange(control.symbol, mark.value));
    label.append(input, ` ${mark.label}`);
    row.append(label);
    return input;
  });
  group.append(row);
  box.append(group);
  return {
    element: box,
    set(value) {
      for (const input of inputs) input.checked = Number(input.value) === value;
    },
    value: () => Number(inputs.find((input) => input.checked)?.value ?? control.defaultValue),
  };
}

/**
 * The widgets for `controls` in `container`; `onChange(symbol, value)` hears every move.
 * Returns set(values) and values().
 */
export function makeControls(container, controls, onChange) {
  const widgets = new Map();
  for (const control of controls) {
    const widget = control.choice ? choices(control, onChange) : slider(control, onChange);
    widget.set(control.defaultValue);
    widgets.set(control.symbol, widget);
    container.append(widget.element);
  }
  return {
    set(values) {
      for (const [symbol, value] of Object.entries(values)) widgets.get(symbol)?.set(value);
    },
    values() {
      return Object.fromEntries([...widgets].map(([symbol, w]) => [symbol, w.value()]));
    },
  };
}
