"""The encoding benchmark: quelp-encode against base64 -w 76 and uuencode -m.

bench/run calls section(); run alone (python3 bench/encoding.py) it prints
the section without touching bench/results.md.

On a program-like payload (random bytes with runs of zero bytes) and a
zero-free one, each of 64 MiB, it runs quelp-encode, base64 -w 76 and
uuencode -m round by round as fresh processes, writing to a file, and
reports the median wall time, CPU time and peak resident memory, and the
medians of the per-round ratios. It compares the encoded size with that of
an encoder that puts only whole threes of zero bytes into runs, at the same
width (76), and checks that quelp decodes the text back to the payload byte
for byte. Peak memory is also measured at 1 MiB and 1 GiB, writing to
/dev/null. quelp-encode --repair is timed on the text quelp-encode wrote and
on the same text re-wrapped at 72 characters, against the encoding of the
payload, and its text checked to be the one quelp-encode wrote.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "default")
BENCH_BUILD = os.path.join(ROOT, "build", "bench")
MIB = 1024 * 1024
WIDTH = 76


def sh(*command, **kwargs):
    subprocess.run(command, check=True, **kwargs)


def check_tools():
    """Stops with what is missing and how to get it; installs nothing."""
    tools = (("cmake", "cmake"), ("ninja", "ninja-build"), ("c++", "g++"), ("base64", "coreutils"),
             ("uuencode", "sharutils"))
    missing = [(tool, package) for tool, package in tools if not shutil.which(tool)]
    if missing:
        packages = " ".join(sorted({package for _, package in missing}))
        sys.exit("bench: missing " + ", ".join(tool for tool, _ in missing) +
                 f"; on Debian: sudo apt-get install {packages}")


def build():
    sh("cmake", "--preset", "default", cwd=ROOT, stdout=subprocess.DEVNULL)
    sh("cmake", "--build", "--preset", "default", "--target", "quelp", "quelp-encode", cwd=ROOT,
       stdout=subprocess.DEVNULL)
    os.makedirs(BENCH_BUILD, exist_ok=True)
    for name in ("make_payload", "measure", "threes_encoder"):
        static = ["-static"] if name == "measure" else []
        sh("c++", "-O2", "-std=c++20", *static, "-o", os.path.join(BENCH_BUILD, name),
           os.path.join(ROOT, "bench", name + ".cpp"))


def make_payload(path, size, zero_free):
    """A program-like payload, or random bytes none of which is zero."""
    if not zero_free:
        with open(path, "wb") as out:
            sh(os.path.join(BENCH_BUILD, "make_payload"), str(size), "1", "15", stdout=out)
        return
    no_zero = bytes([1]) + bytes(range(1, 256))
    with open(path, "wb") as out:
        left = size
        while left > 0:
            chunk = os.urandom(min(left, 4 * MIB))
            out.write(chunk.translate(no_zero))
            left -= len(chunk)


def measure(argv, stdout_path):
    """Runs one process from a cold start: wall seconds, CPU seconds, peak RSS in KiB."""
    launcher = [os.path.join(BENCH_BUILD, "measure"), "-o", stdout_path]
    result = subprocess.run(launcher + argv, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"bench: {argv[0]} ended with status {result.returncode}")
    wall, user, system, rss = result.stdout.split()
    return float(wall), float(user) + float(system), int(rss)


def programs(payload):
    return {
        "quelp-encode": [os.path.join(BUILD, "quelp-encode"), payload],
        "base64 -w 76": ["base64", "-w", "76", payload],
        "uuencode -m": ["uuencode", "-m", payload, "out.bin"],
    }


def run_rounds(commands, rounds, output_for):
    """Every program once a round, in a rotating order, after one warm-up round."""
    names = list(commands)
    samples = {name: [] for name in names}
    for round_number in range(rounds + 1):
        order = names[round_number % len(names):] + names[:round_number % len(names)]
        for name in order:
            result = measure(commands[name], output_for(name))
            if round_number > 0:
                samples[name].append(result)
    return samples


def median_ratio(samples, a, b, field):
    return statistics.median(x[field] / y[field] for x, y in zip(samples[a], samples[b]))


def decodes_back(folder, payload):
    """Encodes once more, noting the zero bytes announced; tells whether quelp
    decodes the text to the payload and those zero bytes, and how many."""
    text, out = os.path.join(folder, "check.txt"), os.path.join(folder, "decoded.bin")
    with open(text, "wb") as f:
        result = subprocess.run([os.path.join(BUILD, "quelp-encode"), payload], stdout=f, stderr=subprocess.PIPE,
                                text=True, check=True)
    match = re.search(r"it will be (\d+) bytes? longer", result.stderr)
    padding = int(match.group(1)) if match else 0
    sh(os.path.join(BUILD, "quelp"), text, out, stdout=subprocess.DEVNULL)
    with open(out, "rb") as got, open(payload, "rb") as want:
        while True:
            a, b = got.read(MIB), want.read(MIB)
            if not b:
                return a == b"\0" * padding and not got.read(1), padding
            if a != b:
                return False, padding


def rewrapped(text, copy, width):
    """The data lines of `text` joined and cut every `width` characters, as fold -w does."""
    with open(text, "rb") as f:
        lines = f.read().split(b"\r\n")
    data = b"".join(lines[1:])
    with open(copy, "wb") as out:
        out.write(lines[0] + b"\n")
        for at in range(0, len(data), width):
            out.write(data[at:at + width] + b"\n")


def repair_speed(folder, payload, text, rounds, report):
    """Times the repair of a well-formed and a re-wrapped text against the
    encoding they came from; tells whether each gives the text back."""
    wrapped = os.path.join(folder, "wrapped.txt")
    rewrapped(text, wrapped, 72)
    encoder = os.path.join(BUILD, "quelp-encode")
    commands = {"quelp-encode": [encoder, payload], "--repair, well-formed": [encoder, "--repair", text],
                "--repair, re-wrapped at 72": [encoder, "--repair", wrapped]}
    output_for = lambda name: os.path.join(folder, "repair." + str(list(commands).index(name)))
    samples = run_rounds(commands, rounds, output_for)
    with open(text, "rb") as f:
        wanted = f.read()
    report.append("| program | median wall (s) | median CPU (s) | peak RSS (KiB) | wall / quelp-encode's | "
                  "gives quelp-encode's text back |")
    report.append("|---|---|---|---|---|---|")
    for name in commands:
        walls, cpus, rss = zip(*samples[name])
        ratio = f"{median_ratio(samples, name, 'quelp-encode', 0):.3f}" if name != "quelp-encode" else ""
        with open(output_for(name), "rb") as f:
            same = "" if name == "quelp-encode" else ("yes" if f.read() == wanted else "**NO**")
        report.append(f"| {name} | {statistics.median(walls):.3f} | {statistics.median(cpus):.3f} | {max(rss)} | "
                      f"{ratio} | {same} |")
    report.append("")


def time_and_size(size_mib, zero_free, rounds, report):
    kind = "zero-free" if zero_free else "program-like"
    with tempfile.TemporaryDirectory(dir=BENCH_BUILD) as folder:
        payload = os.path.join(folder, "payload.bin")
        make_payload(payload, size_mib * MIB, zero_free)
        commands = programs(payload)
        output_for = lambda name: os.path.join(folder, "out." + name.split()[0])
        samples = run_rounds(commands, rounds, output_for)
        sizes = {name: os.path.getsize(output_for(name)) for name in commands}
        threes = os.path.join(folder, "threes.txt")
        with open(payload, "rb") as source, open(threes, "wb") as out:
            sh(os.path.join(BENCH_BUILD, "threes_encoder"), str(WIDTH), stdin=source, stdout=out)
        threes_size = os.path.getsize(threes) + len("payload.bin\r\n")
        exact, padding = decodes_back(folder, payload)
        repair_report = []
        repair_speed(folder, payload, output_for("quelp-encode"), rounds, repair_report)
    report.append(f"### {size_mib} MiB {kind} payload, {rounds} rounds\n")
    report.append("| program | median wall (s) | median CPU (s) | peak RSS (KiB) | encoded size (bytes) |")
    report.append("|---|---|---|---|---|")
    for name in commands:
        walls, cpus, rss = zip(*samples[name])
        report.append(f"| {name} | {statistics.median(walls):.3f} | {statistics.median(cpus):.3f} | {max(rss)} | "
                      f"{sizes[name]} |")
    report.append(f"| only whole threes of zeros in runs (size only) | | | | {threes_size} |")
    report.append("")
    report.append("| ratio | value |")
    report.append("|---|---|")
    for other in ("base64 -w 76", "uuencode -m"):
        report.append(f"| wall, quelp-encode / {other} (median of per-round ratios) | "
                      f"{median_ratio(samples, 'quelp-encode', other, 0):.3f} |")
    report.append(f"| encoded size, quelp-encode / whole threes only | {sizes['quelp-encode'] / threes_size:.6f} |")
    gained = f" and the {padding} zero bytes announced" if padding else ""
    report.append(f"| quelp decodes it to the payload{gained}, byte for byte | {'yes' if exact else '**NO**'} |")
    report.append("")
    report.extend(repair_report)
    return exact


def memory(sizes_mib, rounds, report):
    report.append(f"### Peak resident memory by payload size (program-like, output to /dev/null), {rounds} rounds\n")
    report.append("| payload | quelp-encode (KiB) | base64 -w 76 (KiB) | uuencode -m (KiB) | quelp-encode / base64 |")
    report.append("|---|---|---|---|---|")
    for size_mib in sizes_mib:
        with tempfile.TemporaryDirectory(dir=BENCH_BUILD) as folder:
            payload = os.path.join(folder, "payload.bin")
            make_payload(payload, size_mib * MIB, False)
            samples = run_rounds(programs(payload), rounds, lambda name: os.devnull)
        peak = {name: max(rss for _, _, rss in runs) for name, runs in samples.items()}
        report.append(f"| {size_mib} MiB | {peak['quelp-encode']} | {peak['base64 -w 76']} | {peak['uuencode -m']} | "
                      f"{peak['quelp-encode'] / peak['base64 -w 76']:.3f} |")
    report.append("")


def section(context=None, rounds=7, memory_sizes=(1, 1024)):
    """Builds what it needs, measures, and returns the section's lines; bench/run
    passes its context, whose rounds are then used."""
    if context is not None:
        rounds = context.rounds
    check_tools()
    build()
    report = ["## Encoding: quelp-encode, base64 -w 76 and uuencode -m\n",
              "Every run is a fresh process writing its text to a file; sizes include the name line or header. "
              f"The yardstick for size is an encoder that puts only whole threes of zero bytes into runs, at width "
              f"{WIDTH}, CR LF.\n"]
    correct = all([time_and_size(64, zero_free, rounds, report) for zero_free in (False, True)])
    memory(memory_sizes, max(1, rounds // 3), report)
    if not correct:
        report.append("**quelp did not decode quelp-encode's text back to the payload.**\n")
    return report


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=7, help="measured rounds after the warm-up (default 7)")
    print("\n".join(section(rounds=parser.parse_args().rounds)))
