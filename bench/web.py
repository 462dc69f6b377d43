"""The page's benchmark: quelp.html in headless Chromium against the native programs.

bench/run calls section(); run alone (python3 bench/web.py) it prints the
section, and with --write it also puts it in bench/results.md in place of
the one there.

A 64 MiB program-like payload (random bytes with runs of zero bytes) is
encoded natively at 76 characters, CR LF. Round by round, in one run,
quelp decodes the text and then the page decodes it in Chromium, and
quelp-encode encodes the payload and then the page encodes it
(bench/web_driver.mjs). The page's time is what its worker took for the
run, from the first read to the last byte gathered as the download's Blob,
with the time it waited for the browser's reads of the file timed apart,
and the time it waited for the browser to take its output into Blob parts
(in a worker of their own); the native programs' is their wall time and
their user CPU time, as bench/measure reports them (in each round the
median wall time and the mean user time of 5 runs). --worker names the
page's worker, to measure
the ways a browser without WebAssembly's vectors ("words") or without
suspending calls ("sync") runs it (see web/host.js).
Ratios are medians of per-round ratios. Needs the web preset's tools
(emscripten, chromium, node and `npm ci`).
"""

import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "default")
BENCH_BUILD = os.path.join(ROOT, "build", "bench")
PAGE = os.path.join(ROOT, "build", "web", "page", "quelp.html")
MIB = 1024 * 1024
HEADING = "## The page in Chromium: quelp.html against quelp and quelp-encode"
READING = {"ahead": "ahead by a worker of its own (4 chunks of 4 MiB at once) while the module works",
           "sync": "by the worker itself with FileReaderSync (16 MiB at a time)"}


def sh(*command, **kwargs):
    subprocess.run(command, check=True, **kwargs)


def build():
    sh("cmake", "--preset", "default", cwd=ROOT, stdout=subprocess.DEVNULL)
    sh("cmake", "--build", "--preset", "default", "--target", "quelp", "quelp-encode", cwd=ROOT,
       stdout=subprocess.DEVNULL)
    sh("cmake", "--preset", "web", cwd=ROOT, stdout=subprocess.DEVNULL)
    sh("cmake", "--build", "--preset", "web", cwd=ROOT, stdout=subprocess.DEVNULL)
    os.makedirs(BENCH_BUILD, exist_ok=True)
    for name in ("make_payload", "measure"):
        static = ["-static"] if name == "measure" else []
        sh("c++", "-O2", "-std=c++20", *static, "-o", os.path.join(BENCH_BUILD, name),
           os.path.join(ROOT, "bench", name + ".cpp"))


def section(context=None, rounds=7, size_mib=64, worker=""):
    if context is not None:
        rounds = context.rounds
    build()
    parent = "/dev/shm" if os.path.isdir("/dev/shm") and shutil.disk_usage("/dev/shm").free > 1024 * MIB else None
    with tempfile.TemporaryDirectory(dir=parent) as folder:
        payload = os.path.join(folder, "payload.bin")
        text = os.path.join(folder, "payload.txt")
        with open(payload, "wb") as out:
            sh(os.path.join(BENCH_BUILD, "make_payload"), str(size_mib * MIB), "1", "15", stdout=out)
        sh(os.path.join(BUILD, "quelp-encode"), "-o", text, payload)
        run = subprocess.run(["node", os.path.join(ROOT, "bench", "web_driver.mjs"), PAGE, shutil.which("chromium"),
                              os.path.join(BENCH_BUILD, "measure"), os.path.join(BUILD, "quelp"),
                              os.path.join(BUILD, "quelp-encode"), text, payload, folder, str(rounds)],
                             check=True, capture_output=True, text=True, cwd=ROOT, env=dict(os.environ, QUELP_WORKER_NAME=worker))
        results = json.loads(run.stdout)
        text_mib = os.path.getsize(text) / MIB
    how = f"--rounds {rounds}" + (f" --worker '{worker}'" if worker else "")
    alone = "" if context is not None else (f"Measured {datetime.date.today()} by `python3 bench/web.py {how} "
                                             "--write`, apart from bench/run. ")
    steps = sorted({r["page"]["steps"] for side in results.values() for r in side})
    reading = sorted({READING[r["page"]["reading"]] for side in results.values() for r in side})
    report = [HEADING + "\n",
              f"{alone}A {size_mib} MiB program-like payload ({text_mib:.1f} MiB of text at 76 characters, CR LF), "
              f"{rounds} rounds after a warm-up, native and page one after the other in each round. The page's "
              "time is its worker's for the whole job, from the first read to the last byte gathered; of it, the "
              "time spent waiting for the browser's reads of the file is timed apart, and the rest is the page's "
              "own work. Of that, the time the worker waited for the browser to take the output into Blob parts "
              "(made in a worker of their own while the module works) is timed apart too: the last column leaves "
              "it out, as the native program's user time leaves out the kernel's writes. The programs' times are "
              "their wall time and their user CPU time (they read and write in the kernel, as system time), the "
              "median wall time and the mean user time of 5 runs in each round. The page's time from choosing the "
              "file to the result shown is given too. The "
              "page is Chromium " + chromium_version() + "'s; the module is built "
              "with emscripten -O3, and the worker ran its " + " and ".join(steps) + " steps, with the file read "
              + " and ".join(reading) + ".\n",
              "| run | native wall (s) | native user (s) | page worker (s) | of it, reads (s) | page own work (s) | "
              "of it, Blob parts (s) | page, choice to result (s) | page worker / native wall | "
              "page own work / native user | own work less Blob parts / native user |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    for side, native_name in (("decode", "quelp"), ("encode", "quelp-encode")):
        rows = results[side]
        med = lambda values: statistics.median(list(values))
        native_wall = med(r["native"]["wall"] for r in rows)
        native_user = med(r["native"]["user"] for r in rows)
        worker = med(r["page"]["worker"] for r in rows)
        reads = med(r["page"]["reads"] for r in rows)
        own = med(r["page"]["worker"] - r["page"]["reads"] for r in rows)
        gather = med(r["page"]["gather"] for r in rows)
        shown = med(r["page"]["wall"] for r in rows)
        wall_ratio = med(r["page"]["worker"] / r["native"]["wall"] for r in rows)
        own_ratio = med((r["page"]["worker"] - r["page"]["reads"]) / r["native"]["user"] for r in rows
                        if r["native"]["user"] > 0)
        compute_ratio = med((r["page"]["worker"] - r["page"]["reads"] - r["page"]["gather"]) / r["native"]["user"]
                            for r in rows if r["native"]["user"] > 0)
        report.append(f"| {side}: page against {native_name} | {native_wall:.3f} | {native_user:.3f} | {worker:.3f} | "
                      f"{reads:.3f} | {own:.3f} | {gather:.3f} | {shown:.3f} | {wall_ratio:.2f} | {own_ratio:.2f} | "
                      f"{compute_ratio:.2f} |")
    report.append("")
    return report


def chromium_version():
    out = subprocess.run([shutil.which("chromium"), "--version"], capture_output=True, text=True).stdout.split()
    return next((word for word in out if word[:1].isdigit()), "?")


def write(lines):
    """Puts the section in bench/results.md in place of the one there, or at its end."""
    path = os.path.join(ROOT, "bench", "results.md")
    with open(path) as f:
        old = f.read()
    start = old.find(HEADING)
    if start < 0:
        new = old.rstrip("\n") + "\n\n" + "\n".join(lines)
    else:
        end = old.find("\n## ", start + len(HEADING))
        new = old[:start] + "\n".join(lines) + ("\n" + old[end + 1:] if end >= 0 else "")
    with open(path, "w") as f:
        f.write(new)


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=7, help="measured rounds after the warm-up (default 7)")
    parser.add_argument("--worker", default="", help="the name of the page's worker: words, sync or both")
    parser.add_argument("--write", action="store_true", help="put the section in bench/results.md")
    arguments = parser.parse_args()
    lines = section(rounds=arguments.rounds, worker=arguments.worker)
    print("\n".join(lines))
    if arguments.write:
        write(lines)
