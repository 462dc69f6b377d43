"""The page's benchmark: quelp.html in Chromium, Firefox ESR and WebKitGTK against the native programs.

bench/run calls section(); run alone (python3 bench/web.py) it prints the
section, and with --write it also puts it in bench/results.md in place of
the one there.

A 64 MiB program-like payload (random bytes with runs of zero bytes) is
encoded natively at 76 characters, CR LF. In one run, engine by engine
(each opened from file:// as the tests open it, web/test/driver.mjs), and
round by round, quelp decodes the text and then the page decodes it, and
quelp-encode encodes the payload and then the page encodes it
(bench/web_driver.mjs). The page's time is its wall time from choosing the
file to the result shown, through the page's own file input and button;
the native programs' is their wall time and their user CPU time, as
bench/measure reports them (in each round the median wall time and the
mean user time of 5 runs). Then each page decodes a text of 512 MiB of
output while its memory is sampled every 200 ms: the JavaScript heaps of
the page and its workers where the engine tells them (Chromium's DevTools
protocol), and the resident memory of all the browser's processes, which
holds the result's Blob too. Ratios are medians of per-round ratios.
Needs the web preset's tools (emscripten, the three browsers, node and
`npm ci`). It is kept out of the tests: speed is measured here, never by a
timed test.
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
HEADING = "## The page in three engines: quelp.html against quelp and quelp-encode"
ENGINES = ("chromium", "firefox", "webkit")
BROWSERS = {"QUELP_CHROMIUM": "chromium", "QUELP_FIREFOX": "firefox-esr",
            "QUELP_MINIBROWSER": "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
            "QUELP_WEBKITWEBDRIVER": "WebKitWebDriver", "QUELP_XVFB": "Xvfb"}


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


def big_text(path, size_mib=512):
    """A name line, then lines of 49 "~~", 3,822 zero bytes from each: about size_mib MiB decoded."""
    lines = -(-size_mib * MIB // 3822)
    with open(path, "wb") as out:
        out.write(b"big.bin\r\n" + (b"~~" * 49 + b"\r\n") * lines)
    return lines * 3822


def browser_environment():
    env = dict(os.environ)
    for name, program in BROWSERS.items():
        env.setdefault(name, shutil.which(program) or program)
    return env


def section(context=None, rounds=7, size_mib=64, engines=ENGINES):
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
        big = os.path.join(folder, "big.txt")
        big_size = big_text(big)
        run = subprocess.run(["node", os.path.join(ROOT, "bench", "web_driver.mjs"), PAGE,
                              os.path.join(BENCH_BUILD, "measure"), os.path.join(BUILD, "quelp"),
                              os.path.join(BUILD, "quelp-encode"), text, payload, big, folder, str(rounds),
                              *engines],
                             check=True, capture_output=True, text=True, cwd=ROOT, env=browser_environment())
        results = json.loads(run.stdout)
        text_mib = os.path.getsize(text) / MIB
    how = f"--rounds {rounds}"
    alone = "" if context is not None else (f"Measured {datetime.date.today()} by `python3 bench/web.py {how} "
                                             "--write`, apart from bench/run. ")
    med = lambda values: statistics.median(list(values))
    report = [HEADING + "\n",
              f"{alone}A {size_mib} MiB program-like payload ({text_mib:.1f} MiB of text at 76 characters, CR LF), "
              f"{rounds} rounds after a warm-up, native and page one after the other in each round, each engine "
              "in turn, the page opened from file://. The page's time is its wall time from choosing the file "
              "on its own input (or pressing Encode) to the result shown; where the page tells its worker's "
              "time for the run, that is given too. The programs' times are their wall time and their user "
              "CPU time, the median wall time and the mean user time of 5 runs in each round.\n",
              "| engine | run | native wall (s) | native user (s) | page, choice to result (s) | page worker (s) | "
              "page / native wall |",
              "|---|---|---|---|---|---|---|"]
    for engine in engines:
        result = results[engine]
        if "failed" in result:
            report.append(f"| {result['version']} | failed: {result['failed']} | | | | | |")
            continue
        for side, native_name in (("decode", "quelp"), ("encode", "quelp-encode")):
            rows = result[side]
            native_wall = med(r["native"]["wall"] for r in rows)
            native_user = med(r["native"]["user"] for r in rows)
            wall = med(r["page"]["wall"] for r in rows)
            workers = [r["page"]["worker"] for r in rows if r["page"]["worker"] is not None]
            worker = f"{med(workers):.3f}" if workers else "-"
            ratio = med(r["page"]["wall"] / r["native"]["wall"] for r in rows)
            report.append(f"| {result['version']} | {side}: page against {native_name} | {native_wall:.3f} | "
                          f"{native_user:.3f} | {wall:.3f} | {worker} | {ratio:.2f} |")
    report += ["", f"The memory as the page decodes a text of {big_size / MIB:.0f} MiB of output "
               f"({big_size:,} bytes) into a download, sampled every 200 ms: before, at the peak and after, in "
               "MiB. The JavaScript heap is the page's and its workers' (where the engine tells it); the "
               "resident memory is all the browser's processes', the Blob of the result among it.\n",
               "| engine | JS heap before | JS heap peak | JS heap after | resident before | resident peak | "
               "resident after |", "|---|---|---|---|---|---|---|"]
    for engine in engines:
        result = results[engine]
        if "failed" in result:
            report.append(f"| {result['version']} | failed | | | | | |")
            continue
        heap, resident = result["memory"]["heap"], result["memory"]["resident"]
        cells = [f"{heap[k] / MIB:.1f}" for k in ("before", "peak", "after")] if heap else ["-"] * 3
        cells += [f"{resident[k] / MIB:.0f}" for k in ("before", "peak", "after")]
        report.append(f"| {result['version']} | " + " | ".join(cells) + " |")
    report.append("")
    return report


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
    parser.add_argument("--engine", action="append", choices=ENGINES,
                        help="an engine to measure (again for more; default all three)")
    parser.add_argument("--write", action="store_true", help="put the section in bench/results.md")
    arguments = parser.parse_args()
    lines = section(rounds=arguments.rounds, engines=tuple(arguments.engine or ENGINES))
    print("\n".join(lines))
    if arguments.write:
        write(lines)
