#!/usr/bin/env python3
"""Start-up time and resident memory of the desktop program with N stored time records.

Starts a private X server (Xvfb), runs the program once in a fresh HOME to create its database,
fills the time table with N records shaped like the document benchmark's (notes and subprojects
filled), then starts the program R times each with no records and with N records. A start ends
when the process first goes quiet: from that moment on it uses at most 1 % of a core over the
next two seconds (the running window's timers, which refresh the command states, take a clock
tick now and then and are not part of the start). The figures are the time to that moment, the
CPU time used by then and the resident size then.

    bench/startup_figure.py build/bin/Hourloom --records 100000 --runs 5 --core 4
"""
import argparse, datetime, os, random, re, shutil, sqlite3, subprocess, sys, tempfile, time, uuid

IDLE_SECONDS = 2.0
QUIET_SHARE = 0.01


def wait_idle(process):
    """Seconds from now to the moment the process went quiet, its CPU seconds and RSS in kB then."""
    start = time.monotonic()
    ticks = os.sysconf("SC_CLK_TCK")
    samples = []  # (seconds since start, CPU seconds, RSS in kB)
    while process.poll() is None:
        time.sleep(0.02)
        try:
            fields = open(f"/proc/{process.pid}/stat").read().rsplit(")", 1)[1].split()
            cpu = (int(fields[11]) + int(fields[12])) / ticks
            rss = 0
            for line in open(f"/proc/{process.pid}/status"):
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
        except FileNotFoundError:
            break
        now = time.monotonic() - start
        samples.append((now, cpu, rss))
        # The earliest sample after which the next IDLE_SECONDS used at most the quiet share.
        for at, (when, used, size) in enumerate(samples):
            if now - when < IDLE_SECONDS:
                break
            later = [u for w, u, _ in samples[at:] if w - when <= IDLE_SECONDS]
            if later[-1] - used <= QUIET_SHARE * IDLE_SECONDS and (at == 0 or used > samples[at - 1][1]):
                return when, used, size
    return samples[-1] if samples else (0.0, 0.0, 0)


def run_once(program, home, display, core):
    runtime = tempfile.mkdtemp(prefix="hourloom-run-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, DISPLAY=display,
               QT_QPA_PLATFORM="xcb")
    command = ["taskset", "-c", core, program] if core else [program]
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        return wait_idle(process)
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(runtime, ignore_errors=True)


def mark_sync_setup_offered(home):
    """The measured starts are a returning user's: the first start's offer to set up the
    handheld's synchronisation (made once, and counted as made only at a clean exit) is not
    made again."""
    settings = os.path.join(home, ".config/Quillbrook/HourloomKQ.ini")
    text = open(settings, encoding="utf-8").read()
    marked, count = re.subn(r"(?m)^(virtualcfgobj0053=dword:[^:\n]*:)0+$", r"\g<1>00000001", text)
    if count != 1:
        sys.exit(f"startup_figure: no sync set-up setting in {settings}")
    open(settings, "w", encoding="utf-8").write(marked)


def fill(database, count):
    db = sqlite3.connect(database)
    columns = [row[1] for row in db.execute("PRAGMA table_info(HLM_TIME_HOURLOOM)")]
    pick = random.Random(12345)
    rows = []
    for _ in range(count):
        day = datetime.date(2002, 1, 1) + datetime.timedelta(days=pick.randrange(3 * 365))
        hour, minute, pm = pick.randrange(12) + 1, pick.randrange(60), pick.randrange(2)
        span_hours, span_minutes = pick.randrange(8), pick.randrange(60)
        end = ((hour % 12) + 12 * pm) * 60 + minute + span_hours * 60 + span_minutes
        end_hour = (end // 60) % 24
        pause = pick.randrange(4) * 15
        rate = float(40 + pick.randrange(80))
        hours = max(span_hours * 60 + span_minutes - pause, 0) / 60.0
        values = dict(
            FLD_START_HOUR=hour, FLD_START_MINUTE=minute, FLD_START_TIME_PM=pm,
            FLD_END_HOUR=end_hour % 12 or 12, FLD_END_MINUTE=end % 60,
            FLD_END_TIME_PM=1 if end_hour >= 12 else 0,
            FLD_CLIENT=f"Client {pick.randrange(200)} Ltd", FLD_PROJECT=f"Project {pick.randrange(40)}",
            FLD_SUBPROJECT=f"Phase {pick.randrange(6)}", FLD_TASK=f"Task {pick.randrange(12)}",
            FLD_RATE=rate, FLD_CURRENCY="USD", FLD_AMOUNT=rate * hours, FLD_BILLABLE=1,
            FLD_BILLED=0, FLD_EXPORTED=0, FLD_DURATION_HRS=span_hours,
            FLD_DURATION_MINS=span_minutes, FLD_BREAK_HRS=0, FLD_BREAK_MINS=pause,
            FLD_DATE_MONTH=day.month, FLD_DATE_DAY=day.day, FLD_DATE_YEAR=day.year,
            FLD_NOTE=f"Call {pick.randrange(9000)}: agreed the next steps",
            FLD_GUID=uuid.UUID(int=pick.getrandbits(128)).hex.upper())
        rows.append(tuple(values[column] for column in columns))
    db.executemany("INSERT INTO HLM_TIME_HOURLOOM (%s) VALUES (%s)"
                   % (",".join(columns), ",".join("?" * len(columns))), rows)
    db.commit()
    db.close()


def copy_home(source, target):
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target)
    # The data source's path is stored absolute.
    ini = os.path.join(target, ".config/Quillbrook/HourloomKQ.ini")
    text = open(ini).read().replace(source + "/", target + "/")
    open(ini, "w").write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--records", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--core", default="")
    parser.add_argument("--display", default=":71")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = tempfile.mkdtemp(prefix="hourloom-startup-")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        empty = os.path.join(work, "empty")
        os.makedirs(empty)
        run_once(program, empty, args.display, args.core)
        mark_sync_setup_offered(empty)
        filled = os.path.join(work, "filled")
        copy_home(empty, filled)
        fill(os.path.join(filled, ".local/share/Hourloom/hourloom.mdb"), args.records)
        for label, home in (("none", empty), (f"{args.records}", filled)):
            for _ in range(args.runs):
                scratch = os.path.join(work, "scratch")
                copy_home(home, scratch)
                seconds, cpu, rss = run_once(program, scratch, args.display, args.core)
                print(f"records {label:>7}: start {seconds:.3f} s  cpu {cpu:.2f} s  rss {rss} kB",
                      flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
