#!/usr/bin/env python3
"""kill -9 trials: a calculator killed at a random moment of its work, then
checked by a fresh start. Reports, for each kind of work, the trials run and
the failures found: a start that fails, a store or file left half made, a
temporary file left behind, or anything the killed run had reported as done
(its "show" lines come only after the operation before them committed) lost.

Usage: bench/killtrials.py BUILD/zelvan [TRIALS] [SEED]
Not run by ctest: 50 trials of each kind take a few minutes.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ZELVAN = sys.argv[1] if len(sys.argv) > 1 else "build/zelvan"
TRIALS = int(sys.argv[2]) if len(sys.argv) > 2 else 50
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 41)

DIGITS = {"0": "82", "1": "72", "2": "73", "3": "74", "4": "62", "5": "63", "6": "64", "7": "52", "8": "53", "9": "54"}
# The program's own temporary names (see temporaryowner in base/textfiles.h).
TEMPORARY = re.compile(r"\.(tmp-\d+|new-\d+|fill\.\d+\.[0-9a-f]+)")


def number(n):
    return "key " + " ".join(DIGITS[c] for c in str(n)) + "\n"


def alpha(text):
    return "key 04\ntype " + text + "\nkey 04\n"


def script(folder, text):
    r = subprocess.run([ZELVAN, "--script", "-", "--workdir", folder], input=text, capture_output=True, text=True,
                       timeout=120)
    return r.returncode, r.stdout, r.stderr


def shown(out, name):
    for line in reversed(out.splitlines()):
        if line.startswith(name + ": "):
            return line[len(name) + 2:]
    return None


def killed_run(folder, text, most_ms):
    """Runs a script and kills it -9 after a random time; what it printed."""
    with tempfile.TemporaryFile("w+") as out:
        p = subprocess.Popen([ZELVAN, "--script", "-", "--workdir", folder], stdin=subprocess.PIPE, stdout=out,
                             stderr=subprocess.STDOUT, text=True)
        p.stdin.write(text)
        p.stdin.flush()
        time.sleep(rng.uniform(0, most_ms) / 1000.0)
        p.send_signal(signal.SIGKILL)
        p.wait()
        try:
            p.stdin.close()
        except BrokenPipeError:
            pass
        out.seek(0)
        return out.read()


# How much of its work each killed run had reported done, per kind.
REPORTED = []


def leftovers(folder):
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.join(root, f) for f in files if TEMPORARY.search(f)]
    return found


def checked_start(folder, text=""):
    """A start after the kill: it must work and leave no temporary file."""
    rc, out, err = script(folder, "show x\n" + text)
    problems = []
    if rc != 0:
        problems.append("start failed: " + err.strip())
    left = leftovers(folder)
    if left:
        problems.append("left behind: " + ", ".join(left))
    return out, problems


def program_keys():
    # Typed in program mode: a global label, then numbers, each with ENTER.
    text = "key 03\nkey 31 33 04\ntype KEEP\nkey 04\n"
    for k in range(1, 30):
        text += number(k) + "key 41\n"
    return text + "key 03\n"


def first_start(trial, folder):
    killed_run(folder, "show x\n", 400)
    out, problems = checked_start(folder, "show reg 99\n")
    if not problems and (shown(out, "x") != "0" or shown(out, "reg 99") != "0"):
        problems.append("a new folder reads " + out.replace("\n", " | "))
    return problems


def savep_getp(trial, folder):
    rc, out, err = script(folder, program_keys() + "show prog\n")
    listing = out[out.find("prog:"):]
    text = ""
    for i in range(40):
        text += alpha("P%d" % i) + "xeq SAVEP\nxeq GETP\nshow step\n"
    printed = killed_run(folder, text, 2500)
    reported = printed.count("step: ")
    REPORTED.append(reported)
    out, problems = checked_start(folder, "show prog\n")
    if problems:
        return problems
    if out[out.find("prog:"):] != listing:
        problems.append("program memory changed")
    saved = os.path.join(folder, "extendedmem")
    with open(os.path.join(saved, "P0.prg"), "rb") if reported else open(os.devnull, "rb") as f:
        whole = f.read()
    for i in range(40):
        path = os.path.join(saved, "P%d.prg" % i)
        if i < reported and not os.path.exists(path):
            problems.append("P%d.prg reported saved and lost" % i)
        elif os.path.exists(path) and reported and open(path, "rb").read() != whole:
            problems.append("P%d.prg is not whole" % i)
    return problems


def crfld_saver(trial, folder):
    text = ""
    for i in range(40):
        text += alpha("D%d" % i) + number(100) + "xeq CRFLD\n" + number(i + 1) + "key 33 82 63\n" + "xeq SAVER\nshow reg 5\n"
    printed = killed_run(folder, text, 3000)
    reported = printed.count("reg 5: ")
    REPORTED.append(reported)
    out, problems = checked_start(folder)
    if problems:
        return problems
    for i in range(40):
        path = os.path.join(folder, "extendedmem", "d%d.dat" % i)
        if not os.path.exists(path):
            if i < reported:
                problems.append("d%d.dat reported saved and lost" % i)
            continue
        # The file, made current by name, read back into the registers.
        rc, out, err = script(folder, alpha("D%d" % i) + "xeq RCLPTA\nshow display\nxeq GETR\nshow reg 5\n")
        if rc != 0 or shown(out, "display") in ("NONEXISTENT", "FL NOT FOUND"):
            problems.append("d%d.dat cannot be read: %s %s" % (i, out.strip(), err.strip()))
        elif i < reported and shown(out, "reg 5") != str(i + 1):
            problems.append("d%d.dat lost R05 %d: %s" % (i, i + 1, shown(out, "reg 5")))
    return problems


def storing_program(trial, folder):
    # LBL "ST", 1, ST+ 01; each XEQ "ST" is a run of the program.
    script(folder, "key 03\nkey 31 33 04\ntype ST\nkey 04\nkey 72\nkey 33 61 82 72\nkey 03\n")
    rc, out, err = script(folder, "show reg 1\n")
    before = int(float(shown(out, "reg 1") or "0"))
    printed = killed_run(folder, "xeq ST\nshow reg 1\n" * 400, 2500)
    values = [int(float(v)) for v in re.findall(r"reg 1: (\S+)", printed)]
    REPORTED.append(len(values))
    out, problems = checked_start(folder, "show reg 1\nshow prog\n")
    if problems:
        return problems
    now = shown(out, "reg 1")
    last = values[-1] if values else before
    if now is None or not (last <= int(float(now)) <= last + 1):
        problems.append("R01 is %s after %d reported" % (now, last))
    if 'LBL "ST"' not in out:
        problems.append("the program is gone: " + out.replace("\n", " | "))
    return problems


def main():
    kinds = [("first start", first_start), ("SAVEP/GETP", savep_getp), ("CRFLD/SAVER", crfld_saver),
             ("storing program", storing_program)]
    total_failures = 0
    for name, trial_of in kinds:
        failures = 0
        del REPORTED[:]
        for trial in range(TRIALS):
            folder = tempfile.mkdtemp(prefix="zelvan-kill-")
            try:
                if trial_of is not first_start:
                    shutil.rmtree(folder)
                    script(folder, "")
                problems = trial_of(trial, folder)
            finally:
                shutil.rmtree(folder, ignore_errors=True)
            if problems:
                failures += 1
                print("  %s, trial %d: %s" % (name, trial, "; ".join(problems)), flush=True)
        total_failures += failures
        done = (", operations reported done before the kill: %d to %d" % (min(REPORTED), max(REPORTED))) if REPORTED else ""
        print("%-16s %d trials, %d failures%s" % (name, TRIALS, failures, done), flush=True)
    return 1 if total_failures else 0


if __name__ == "__main__":
    sys.exit(main())
