// The worker's side of the browser platform layer (src/platform/browser.cpp):
// each call hands what the module says to the host that the worker puts in
// Module.host before a run, and returns at once. The input's and the
// output's bytes don't pass here: the worker answers the run's requests
// (web_next) in the module's own memory.
mergeInto(LibraryManager.library, {
  // The text of a string the module hands over, as UTF-8.
  $hostText: function (address) {
    return new TextDecoder().decode(HEAPU8.subarray(address, HEAPU8.indexOf(0, address)));
  },
  quelp_host_input_size: function () {
    return Module.host.inputSize();
  },
  quelp_host_create__deps: ['$hostText'],
  quelp_host_create: function (name) {
    Module.host.create(hostText(name));
  },
  quelp_host_empty: function () {
    Module.host.empty();
  },
  quelp_host_say: function (toError, bytes, size) {
    return Module.host.say(toError !== 0, HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
  },
  quelp_host_failed__deps: ['$hostText'],
  quelp_host_failed: function (what) {
    Module.host.failed(hostText(what));
  },
  quelp_host_damage__deps: ['$hostText'],
  quelp_host_damage: function (sentence, mendable) {
    Module.host.damage(hostText(sentence), mendable !== 0);
  },
  quelp_host_name_line__deps: ['$hostText'],
  quelp_host_name_line: function (name) {
    Module.host.nameLine(hostText(name));
  },
  quelp_host_padding: function (count, whole, stopped) {
    Module.host.padding(count, whole !== 0, stopped !== 0);
  },
  quelp_host_exit: function (status) {
    Module.host.exit(status);
  },
});
