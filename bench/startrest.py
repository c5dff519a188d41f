#!/usr/bin/env python3
"""Start-up time and memory at rest of one or more builds, side by side.

For each build: the mean wall and processor time of `zelvan --script -` running one
`show x` on a folder it has started on before (rounds alternate between the
builds, so a busy machine slows them alike), and the resident memory of a
headless instance at rest (its script still open on standard input, after
its first line), split into the part its own pages and heap take
(anonymous) and the rest (shared libraries and mapped files). With DISPLAY
set, also the resident memory of the calculator window at rest, 4 s after
it starts.

Usage: bench/startrest.py BUILD/zelvan [BUILD2/zelvan ...] [--runs N] [--rounds R]
Not run by ctest.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def rollup(pid):
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    return fields


def start_once(binary, folder):
    """Wall and processor (user + system) milliseconds of one start."""
    t = time.perf_counter()
    p = subprocess.Popen([binary, "--workdir", folder, "--script", "-"], stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p.stdin.write(b"show x\n")
    p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"{binary} failed to start on {folder}")
    return (time.perf_counter() - t) * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def headless_rest(binary, folder):
    p = subprocess.Popen([binary, "--workdir", folder, "--script", "-"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    p.stdin.write(b"show x\n")
    p.stdin.flush()
    p.stdout.readline()  # its answer: start-up is over, the instance waits
    time.sleep(0.5)
    r = rollup(p.pid)
    p.stdin.close()
    p.wait()
    return r


def window_rest(binary, folder):
    p = subprocess.Popen([binary, "--workdir", folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(4)
    r = rollup(p.pid)
    p.terminate()
    p.wait()
    return r


def main():
    args = sys.argv[1:]
    runs, rounds = 30, 3
    binaries = []
    while args:
        a = args.pop(0)
        if a == "--runs":
            runs = int(args.pop(0))
        elif a == "--rounds":
            rounds = int(args.pop(0))
        else:
            binaries.append(os.path.abspath(a))
    if not binaries:
        raise SystemExit(__doc__)
    base = tempfile.mkdtemp(prefix="zelvan-startrest-")
    folders = {}
    for i, b in enumerate(binaries):
        folders[b] = os.path.join(base, str(i))
        os.makedirs(folders[b])
        start_once(b, folders[b])  # the folder is made: later starts find it
    means = {b: [] for b in binaries}
    cpu = {b: [] for b in binaries}
    for _ in range(rounds):
        for b in binaries:
            got = [start_once(b, folders[b]) for _ in range(runs)]
            means[b].append(statistics.mean(w for w, _ in got))
            cpu[b].append(statistics.mean(c for _, c in got))
    print(f"load average: {os.getloadavg()[0]:.2f}")
    for b in binaries:
        h = headless_rest(b, folders[b])
        line = (f"{b}\n  start-up on an existing folder, mean of {runs} per round: "
                + ", ".join(f"{m:.1f}" for m in means[b]) + " ms wall, "
                + ", ".join(f"{m:.1f}" for m in cpu[b]) + " ms processor\n"
                + f"  headless at rest: {h['Rss'] / 1024:.1f} MB resident, {h['Anonymous'] / 1024:.1f} MB anonymous")
        if os.environ.get("DISPLAY"):
            w = window_rest(b, folders[b])
            line += f"\n  window at rest: {w['Rss'] / 1024:.1f} MB resident, {w['Anonymous'] / 1024:.1f} MB anonymous"
        print(line)


if __name__ == "__main__":
    main()
