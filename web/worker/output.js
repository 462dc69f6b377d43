// Where a run's output goes: a download, gathered as Blob parts, or the
// file the user chose to save to (the File System Access API), written as
// it is made. Either keeps the output's first bytes for the page's
// preview. The run's writes wait for the sink (the loop awaits each), so the
// module's memory is the same whatever the output's size.
'use strict';

const PART = 8 << 20; // output bytes gathered before they become a Blob part, or go to the file
const HEAD = 4096; // output bytes kept for the preview
// The most a download can be: Chromium gives up on a Blob of a little more
// (2,244,339,552 bytes fail, 2,084,029,584 save), and other browsers hold
// it in memory.
const DOWNLOAD_MOST = 2000 << 20;

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// The bytes gathered for the next part, and the head.
class Gathered {
  constructor() {
    this.part = new Uint8Array(PART);
    this.fill = 0;
    this.size = 0;
    this.head = new Uint8Array(HEAD);
  }

  // Takes `bytes`, as many as the part has room for: the count taken.
  take(bytes) {
    if (this.size < HEAD) this.head.set(bytes.subarray(0, HEAD - this.size), this.size);
    const count = Math.min(bytes.length, PART - this.fill);
    this.part.set(bytes.subarray(0, count), this.fill);
    this.fill += count;
    this.size += count;
    return count;
  }

  full() {
    return this.fill === PART;
  }

  drop() {
    this.fill = 0;
    this.size = 0;
  }

  shown() {
    return this.head.slice(0, Math.min(this.size, HEAD));
  }
}

// Whether the browser holds the bytes of `blob`: one it has no room for it
// makes all the same, broken, and says so only when it is read.
async function readable(blob) {
  return blob.size === 0 || (await readBytes(blob, 0, 1)) !== null;
}

// A part of a download. The browser makes room for Blobs at its own pace,
// and a part that comes faster comes out broken (past some 500 MiB made in
// a burst): it is made again after a wait, twice as long each time, for
// some 6 s in all; null if it never is.
async function heldPart(bytes) {
  for (let wait = 25; wait <= 3200; wait *= 2) {
    const part = new Blob([bytes]);
    if (await readable(part)) return part;
    await pause(wait);
  }
  return null;
}

// A download. `stopped` says why it was given up, once it is: the run then
// stops, and the page says it could not be offered (too-big).
class Download {
  constructor() {
    this.gathered = new Gathered();
    this.parts = [];
    this.stopped = null; // { kept }: null kept when past DOWNLOAD_MOST, else the bytes held when the browser failed
  }

  empty() {
    this.gathered.drop();
    this.parts = [];
  }

  // Takes bytes of the output: false when the download is given up.
  async write(bytes) {
    if (this.gathered.size + bytes.length > DOWNLOAD_MOST) return this.stop(null);
    for (let from = 0; from < bytes.length;) {
      from += this.gathered.take(bytes.subarray(from));
      if (this.gathered.full() && !(await this.endPart())) return this.stop(this.gathered.size);
    }
    return true;
  }

  async endPart() {
    const part = await heldPart(this.gathered.part.subarray(0, this.gathered.fill));
    this.gathered.fill = 0;
    if (part !== null) this.parts.push(part);
    return part !== null;
  }

  // Lets go of every part at once: a download that can't be made holds
  // none of the browser's room.
  stop(kept) {
    this.stopped = { kept };
    this.parts = [];
    return false;
  }

  // What the run made, once it has ended with `status`.
  async finish() {
    if (this.gathered.fill > 0 && !(await this.endPart())) this.stop(this.gathered.size);
    if (this.stopped) return null;
    const output = new Blob(this.parts, { type: 'application/octet-stream' });
    this.parts = [];
    return { output, toFile: false, writeError: null, head: this.gathered.shown(), outputSize: this.gathered.size };
  }
}

// The file the user chose, written as the output is made. The browser
// writes to a file of its own beside it, and puts it in place only when
// closed: a run that fails, or a write that fails, is aborted, and the
// chosen file is left as it was.
class SavedFile {
  constructor(writable) {
    this.writable = writable;
    this.gathered = new Gathered();
    this.written = false;
    this.truncate = false;
    this.writeError = null;
    this.stopped = null;
  }

  // What was written so far goes: the file is emptied before the next write.
  empty() {
    this.gathered.drop();
    this.truncate = this.written;
  }

  async write(bytes) {
    for (let from = 0; from < bytes.length;) {
      from += this.gathered.take(bytes.subarray(from));
      if (this.gathered.full() && !(await this.flush())) return false;
    }
    return true;
  }

  async flush() {
    if (this.writeError) return false;
    try {
      if (this.truncate) await this.writable.truncate(0);
      this.truncate = false;
      if (this.gathered.fill > 0) await this.writable.write(this.gathered.part.subarray(0, this.gathered.fill));
      this.written = true;
      this.gathered.fill = 0;
      return true;
    } catch (error) {
      this.writeError = String(error?.message ?? error);
      return false;
    }
  }

  // The file is put in place only when the run made it whole, `created`
  // under its name with status 0.
  async finish(status, created) {
    const whole = status === 0 && created && (await this.flush());
    try {
      await (whole ? this.writable.close() : this.writable.abort());
    } catch (error) {
      this.writeError ??= String(error?.message ?? error);
    }
    return {
      output: null,
      toFile: whole && this.writeError === null,
      writeError: this.writeError,
      head: this.gathered.shown(),
      outputSize: this.gathered.size,
    };
  }
}
