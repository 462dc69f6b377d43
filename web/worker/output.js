// Where a run's output goes: a download, gathered as Blob parts, or the
// file the user chose to save to (the File System Access API), written as
// it is made. Either keeps the output's first bytes for the page's
// preview. The run's writes wait for the sink (the loop awaits each), so the
// module's memory is the same whatever the output's size.
'use strict';

const PART = 8 << 20; // output bytes gathered before they become a Blob part, or go to the file
const PARTS_AWAY = 4; // parts the page may be making at once
const HEAD = 4096; // output bytes kept for the preview
// The most a download can be: Chromium gives up on a Blob of a little more
// (2,244,339,552 bytes fail, 2,084,029,584 save), and other browsers hold
// it in memory.
const DOWNLOAD_MOST = 2000 << 20;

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

// The parts the page is making, by their number: each resolves with the
// part (null if the browser would not hold it) and the buffer, back.
const partsAway = new Map();
let partsSent = 0;

// Has the page make a Blob of the first `size` bytes of `buffer`, which
// goes there and back moved, never copied (web/page/worker.js, heldPart).
// The page's thread does it while the run goes on here: making a Blob
// costs the browser about as much as the module's work.
function partByPage(buffer, size) {
  const id = ++partsSent;
  const made = new Promise((resolve) => partsAway.set(id, resolve));
  postMessage({ type: 'part', id, buffer, size }, [buffer]);
  return made;
}

// The page's answer: {id, part, buffer}.
function partMade(answer) {
  const resolve = partsAway.get(answer.id);
  partsAway.delete(answer.id);
  if (resolve) resolve(answer);
}

// A download, made of parts of PART bytes. `stopped` says why it was given
// up, once it is: the run then stops, and the page says it could not be
// offered (too-big).
class Download {
  constructor() {
    this.gathered = new Gathered();
    this.parts = []; // null while away
    this.away = []; // whether each part away was made, in order
    this.spare = [];
    this.stopped = null; // { kept }: null kept when past DOWNLOAD_MOST, else the bytes held when the browser failed
  }

  // The parts so far go, and those still away are let go when they come.
  empty() {
    this.gathered.drop();
    this.parts = [];
    this.away = [];
  }

  // Takes bytes of the output: false when the download is given up.
  async write(bytes) {
    if (this.gathered.size + bytes.length > DOWNLOAD_MOST) return this.stop(null);
    for (let from = 0; from < bytes.length;) {
      from += this.gathered.take(bytes.subarray(from));
      if (this.gathered.full() && !(await this.send(PARTS_AWAY - 1))) return this.stop(this.gathered.size);
    }
    return true;
  }

  // Sends the part gathered to the page, then waits until no more than
  // `most` parts are away: whether every part so far was made.
  async send(most) {
    if (this.gathered.fill > 0) {
      const parts = this.parts;
      const index = parts.push(null) - 1;
      const made = partByPage(this.gathered.part.buffer, this.gathered.fill).then(({ part, buffer }) => {
        this.spare.push(new Uint8Array(buffer));
        parts[index] = part;
        return part !== null;
      });
      this.away.push(made);
      this.gathered.part = this.spare.pop() ?? new Uint8Array(PART);
      this.gathered.fill = 0;
    }
    while (this.away.length > most) if (!(await this.away.shift())) return false;
    return true;
  }

  // Lets go of every part at once: a download that can't be made holds
  // none of the browser's room.
  stop(kept) {
    this.stopped = { kept };
    this.empty();
    return false;
  }

  // What the run made, once it has ended.
  async finish() {
    if (!this.stopped && !(await this.send(0))) this.stop(this.gathered.size);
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
