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
  quelp_host_write: function (file, bytes, size) {
    return Module.host.write(file, HEAPU8.subarray(bytes, bytes + size)) ? 1 : 0;
  },
  quelp_host_exit: function (status) {
    Module.host.exit(status);
  },
});
