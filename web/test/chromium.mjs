// How the page's tests and its benchmark start Chromium: headless, quiet on
// a closed network, in a fresh profile (Playwright makes one for each
// launch). Its sandbox needs an ordinary user; as root it must be off.
export function chromiumOptions(executablePath) {
  return {
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  };
}
