// Where a run's output goes: a download, gathered in Blob parts, or the
// file the user chose to save to (the File System Access API), written as
// it is made. Either keeps the output's first bytes for the page's preview.
// The run's writes wait for the output (the loop awaits them), so that the
// module's memory is the same whatever the output's size.
'use strict';

const PART = 8 << 20; // output bytes gathered before they become a Blob part, or go to the file
const PARTS_AWAY = 4; // parts the page may be making at once
const HEAD = 4096; // output bytes kept for the preview
// The most a download can be: Chromium gives up on a Blob of a little more
// (2,244,339,552 bytes fail, 2,084,029,584 save), and other browsers hold
// it in memory.
const DOWNLOAD_MOST = 2000 << 20;

// The output's bytes gathered into a part, which `send` takes when full
// (a promise of whether it was kept), and its head.
class Parts {
  constructor(send) {
    this.send = send;
    this.part = new Uint8Array(PART);
    this.fill = 0;
    this.size = 0;
    this.head = new Uint8Array(HEAD);
  }

  // Takes bytes of the output: whether they were kept; a promise of that
  // while a full part is sent.
  write(bytes) {
    const taken = this.take(bytes);
    return this.fill === PART ? this.writeOn(bytes, taken) : true;
  }

  async writeOn(bytes, from) {
    while (this.fill === PART) {
      if (!(await this.send())) return false;
      from += this.take(bytes.subarray(from));
    }
    return true;
  }

  take(bytes) {
    if (this.size < HEAD) this.head.set(bytes.subarray(0, HEAD - this.size), this.size);
    const count = Math.min(bytes.length, PART - this.fill);
    this.part.set(bytes.subarray(0, count), this.fill);
    this.fill += count;
    this.size += count;
    return count;
  }

  drop() {
    this.fill = 0;
    this.size = 0;
  }

  made() {
    return { head: this.head.slice(0, Math.min(this.size, HEAD)), outputSize: this.size };
  }
}

// A download. The page's thread makes each part a Blob while the run goes
// on here (making a Blob costs the browser about as much as the module's
// work), the part's buffer moved there and back. `stopped` says why the
// download was given up, once it is: the run stops, and the page says why.
class Download {
  constructor() {
    this.gathered = new Parts(() => this.send(PARTS_AWAY - 1));
    this.parts = []; // null while away
    this.away = []; // whether each part away was made, in order
    this.spare = [];
    this.stopped = null; // {kept}: null when past DOWNLOAD_MOST, else the bytes when the browser failed to hold them
  }

  // The parts so far go; those still away are let go when they come.
  empty() {
    this.gathered.drop();
    this.parts = [];
    this.away = [];
  }

  write(bytes) {
    if (this.gathered.size + bytes.length > DOWNLOAD_MOST) return this.stop(null);
    return this.gathered.write(bytes);
  }

  // Sends the part gathered to the page, then waits until no more than
  // `most` are away: whether every part was made.
  async send(most) {
    const { gathered, parts } = this;
    if (gathered.fill > 0) {
      const index = parts.push(null) - 1;
      const asked = askPage({ type: 'part', buffer: gathered.part.buffer, size: gathered.fill }, [
        gathered.part.buffer,
      ]);
      this.away.push(
        asked.then(({ part, buffer }) => {
          this.spare.push(new Uint8Array(buffer));
          parts[index] = part;
          return part !== null;
        }),
      );
      gathered.part = this.spare.pop() ?? new Uint8Array(PART);
      gathered.fill = 0;
    }
    while (this.away.length > most) if (!(await this.away.shift())) return this.stop(gathered.size);
    return true;
  }

  // Lets go of every part: a download that can't be made holds none of the
  // browser's room.
  stop(kept) {
    this.stopped = { kept };
    this.empty();
    return false;
  }

  // What the run made, once it has ended; null if given up.
  async finish() {
    if (!this.stopped) await this.send(0);
    if (this.stopped) return null;
    const output = new Blob(this.parts, { type: 'application/octet-stream' });
    this.parts = [];
    return { output, toFile: false, writeError: null, ...this.gathered.made() };
  }
}

// The file the user chose, written as the output is made. The browser
// writes to a file of its own beside it, and puts it in place only when
// closed: a run that fails, or a write that fails, is aborted, and the
// chosen file is left as it was.
class SavedFile {
  constructor(writable) {
    this.writable = writable;
    this.gathered = new Parts(() => this.flush());
    this.written = false;
    this.truncate = false;
    this.writeError = null;
  }

  // What was written so far goes: the file is emptied before the next write.
  empty() {
    this.gathered.drop();
    this.truncate = this.written;
  }

  write(bytes) {
    return this.gathered.write(bytes);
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

  // The file is put in place only when the run made it whole: `created`
  // under its name, with status 0.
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
      ...this.gathered.made(),
    };
  }
}
