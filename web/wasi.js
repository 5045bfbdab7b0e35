// The few system calls a standalone WebAssembly module built by emcc may import: no environment,
// standard error to the console, and nothing else. The effect makes none of them while it plays;
// the C library reads its environment once, when the module starts.

const ENOSYS = 52;

/**
 * Imports for `module`, whose memory `memory()` gives once it is instantiated.
 * @param {WebAssembly.Module} module
 * @param {() => WebAssembly.Memory} memory
 */
export function wasiImports(module, memory) {
  const view = () => new DataView(memory().buffer);
  const calls = {
    environ_sizes_get(countAt, sizeAt) {
      view().setUint32(countAt, 0, true);
      view().setUint32(sizeAt, 0, true);
      return 0;
    },
    environ_get() {
      return 0;
    },
    fd_write(fd, iovs, count, writtenAt) {
      const v = view();
      const bytes = [];
      for (let i = 0; i < count; i += 1) {
        const at = v.getUint32(iovs + 8 * i, true);
        const length = v.getUint32(iovs + 8 * i + 4, true);
        bytes.push(new Uint8Array(memory().buffer, at, length).slice());
      }
      const total = bytes.reduce((sum, b) => sum + b.length, 0);
      v.setUint32(writtenAt, total, true);
      if (fd === 2) {
        const text = bytes.map((b) => String.fromCharCode(...b)).join("");
        console.warn(text.trimEnd());
      }
      return 0;
    },
    proc_exit(code) {
      throw new Error(`tavrenix: the module stopped with status ${code}`);
    },
  };
  const imports = {};
  for (const { module: space, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== "function") continue;
    imports[space] ??= {};
    imports[space][name] = calls[name] ?? (() => ENOSYS);
  }
  return imports;
}
