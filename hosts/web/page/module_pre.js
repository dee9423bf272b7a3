// Put before the module's own code, in its scope: the page's texts handed to
// the module are copied into its memory, which the module frees.
function lumoCText(text) {
  const size = lengthBytesUTF8(text) + 1;
  const at = _malloc(size);
  stringToUTF8(text, at, size);
  return at;
}

// The ports granted to the page are known before the window lists them.
Module.preRun = (Module.preRun || []).concat(function () {
  lumoPage.fileSystem = () => FS;
  addRunDependency('lumo-ports');
  lumoPage.serial.refresh().catch(() => {}).finally(() => removeRunDependency('lumo-ports'));
});
