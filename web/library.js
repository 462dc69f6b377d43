// The worker's side of the browser platform layer (src/platform/browser.cpp):
// each call hands the module's bytes to the host that web/host.js puts in
// Module.host before a run.
mergeInto(LibraryManager.library, {
  quelp_host_read: function (buffer, size, offset) {
    return Module.host.read(HEAPU8.subarray(buffer, buffer + size), offset);
  },
  quelp_host_input_size: function () {
    return Module.host.inputSize();
  },
  quelp_host_create: function (name) {
    Module.host.create(HEAPU8.slice(name, HEAPU8.indexOf(0, name)));
  },
  quelp_host_empty: function () {
    Module.host.empty();
  },
  quelp_host_say: function (toError, bytes, size) {
    return Module.host.say(toError !== 0, HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
  },
  quelp_host_write: function (bytes, size) {
    return Module.host.write(HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
  },
  // When the output goes to a file on disk, or its parts to the gathering
  // worker, the host may answer with a promise and the module waits for the
  // write, suspended (JSPI), so that what it has made is never held whole
  // in memory. Such a run is called through WebAssembly.promising (host.js).
  quelp_host_output_waits: function () {
    return Module.host.outputWaits() ? 1 : 0;
  },
  // A write the host takes at once is answered at once, without a wait.
  quelp_host_write_waiting: function (bytes, size) {
    const kept = Module.host.write(HEAPU8.subarray(bytes, bytes + size));
    return typeof kept === 'boolean' ? Number(kept) : kept.then((ok) => (ok ? 1 : 0));
  },
  quelp_host_write_waiting__postset:
    "if (typeof WebAssembly.Suspending === 'function') _quelp_host_write_waiting = new WebAssembly.Suspending(_quelp_host_write_waiting);",
  quelp_host_failed: function (what) {
    Module.host.failed(new TextDecoder().decode(HEAPU8.slice(what, HEAPU8.indexOf(0, what))));
  },
  quelp_host_damage: function (sentence, mendable) {
    Module.host.damage(new TextDecoder().decode(HEAPU8.slice(sentence, HEAPU8.indexOf(0, sentence))), mendable !== 0);
  },
  quelp_host_exit: function (status) {
    Module.host.exit(status);
  },
});
