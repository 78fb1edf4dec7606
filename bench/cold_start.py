#!/usr/bin/env python3
"""Cold start of Tallowick measured against a bare Qt widgets window.

Tallowick starts with a saved session against a small local server; its time is from starting
the process to its window's first painted frame (the window says so on standard error, in the
"tallowick.start" logging category), its memory the process's peak resident size at that
moment, and its processor time what all its threads have had by then. The bare window
(bench/bare_window.cpp, target bench_bare_window) is measured the same way up to its first
paint. The two are run in turn, pair by pair, and each pair gives a ratio; the script prints
every figure's minimum and median and the ratios (goals: at most 2x the time, 1.3x the memory).
Tallowick sends its catalogue request before it builds its window: the time to that request is
given too, and both programs' peak memory a moment later (--settle seconds). On a busy machine
the wall-clock ratio mostly measures the scheduler; the processor-time ratio stays steadier.

    cmake -S . -B build -DTALLOWICK_BENCH=ON && cmake --build build --target tallowick bench_bare_window
    bench/cold_start.py --build build --runs 9

Both run on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
"""

import argparse
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CATALOGUE_PATH = "/trevanda/fetch_services.php"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client stopped mid-answer: expected, each run ends that way

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.catalogue_asked = threading.Event()
        self.asked_at = 0.0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        if self.path == CATALOGUE_PATH and not self.server.catalogue_asked.is_set():
            self.server.asked_at = time.monotonic()
            self.server.catalogue_asked.set()
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        # "404": an empty list, for every list the application asks for.
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=UTF-8")
        self.send_header("Content-Length", "3")
        self.end_headers()
        self.wfile.write(b"404")

    def log_message(self, *args):
        pass


def cpu_seconds(pid):
    """The processor time all threads of the process have had so far (scheduler accounting, in ns)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def environment():
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("QT_LOGGING_RULES", "qt.qpa.*=false")
    return env


def stop(process):
    process.kill()
    process.wait()


def run_tallowick(executable, server, folder, settle):
    prefs = os.path.join(folder, "prefs.ini")
    with open(prefs, "w") as file:
        file.write("[General]\nid=42\nname=Amina\ntype=SuperAdmin\nshop=7\nuser=\n")
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    env = environment()
    env["TALLOWICK_CONFIG"] = os.path.join(folder, "absent.ini")
    env["QT_LOGGING_RULES"] = env["QT_LOGGING_RULES"] + ";tallowick.start.debug=true"
    server.catalogue_asked.clear()
    started = time.monotonic()
    process = subprocess.Popen(
        [executable, "--prefs", prefs, "--api-base-url", url, "--payments-base-url", url],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    try:
        for line in process.stderr:
            if b"first frame painted" in line:
                break
        else:
            raise RuntimeError("Tallowick never painted its window")
        painted = time.monotonic()
        figures = (painted - started, peak_kib(process.pid), cpu_seconds(process.pid))
        # Whatever else it says is not wanted, and must not fill the pipe.
        threading.Thread(target=process.stderr.read, daemon=True).start()
        if not server.catalogue_asked.wait(60):
            raise RuntimeError("Tallowick never asked for the catalogue")
        asked = server.asked_at - started
        time.sleep(settle)
        return figures + (peak_kib(process.pid), asked)
    finally:
        stop(process)


def run_bare(executable, settle):
    started = time.monotonic()
    process = subprocess.Popen([executable], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment())
    try:
        if process.stdout.readline().strip() != b"painted":
            raise RuntimeError("the bare window never painted")
        painted = time.monotonic()
        figures = (painted - started, peak_kib(process.pid), cpu_seconds(process.pid))
        time.sleep(settle)
        return figures + (peak_kib(process.pid),)
    finally:
        stop(process)


def build_targets(build):
    """Brings both programs up to date (a no-op when they are) and gives their paths."""
    subprocess.run(["cmake", "--build", build, "--target", "tallowick", "bench_bare_window"], check=True,
                   stdout=subprocess.DEVNULL)
    return {"tallowick": os.path.join(build, "tallowick"),
            "bench_bare_window": os.path.join(build, "bench", "bench_bare_window")}


def figures(values):
    return f"min {min(values):8.3f}  median {statistics.median(values):8.3f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder (configured with -DTALLOWICK_BENCH=ON)")
    parser.add_argument("--runs", type=int, default=7, help="counted pairs (default 7)")
    parser.add_argument("--warmup", type=int, default=1, help="pairs run first and not counted (default 1)")
    parser.add_argument("--settle", type=float, default=0.5,
                        help="seconds after which the settled peak memory is read (default 0.5)")
    args = parser.parse_args()

    paths = build_targets(args.build)
    server = Server()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    app_times, app_peaks, app_cpu, bare_times, bare_peaks, bare_cpu = [], [], [], [], [], []
    app_settled, bare_settled, app_asked = [], [], []
    with tempfile.TemporaryDirectory() as folder:
        for run in range(args.warmup + args.runs):
            app = run_tallowick(paths["tallowick"], server, folder, args.settle)
            bare = run_bare(paths["bench_bare_window"], args.settle)
            if run >= args.warmup:
                app_times.append(app[0])
                app_peaks.append(app[1] / 1024)
                app_cpu.append(app[2])
                bare_times.append(bare[0])
                bare_peaks.append(bare[1] / 1024)
                bare_cpu.append(bare[2])
                app_settled.append(app[3] / 1024)
                app_asked.append(app[4])
                bare_settled.append(bare[3] / 1024)
    server.shutdown()

    time_ratios = [a / b for a, b in zip(app_times, bare_times)]
    peak_ratios = [a / b for a, b in zip(app_peaks, bare_peaks)]
    cpu_ratios = [a / b for a, b in zip(app_cpu, bare_cpu)]
    print(f"{args.runs} pairs, platform {environment()['QT_QPA_PLATFORM']}")
    print(f"Tallowick, start to first frame (s)         {figures(app_times)}")
    print(f"bare window, start to first paint (s)       {figures(bare_times)}")
    print(f"Tallowick, processor time then (s)          {figures(app_cpu)}")
    print(f"bare window, processor time then (s)        {figures(bare_cpu)}")
    print(f"Tallowick, peak memory then (MiB)           {figures(app_peaks)}")
    print(f"bare window, peak memory then (MiB)         {figures(bare_peaks)}")
    print(f"Tallowick, start to catalogue request (s)   {figures(app_asked)}")
    print(f"time ratio, first frame (goal 2)            {figures(time_ratios)}")
    print(f"processor time ratio (steadier on a busy machine) {figures(cpu_ratios)}")
    print(f"memory ratio, first frame (goal 1.3)        {figures(peak_ratios)}")
    settled_ratios = [a / b for a, b in zip(app_settled, bare_settled)]
    print(f"Tallowick, peak memory {args.settle} s later (MiB)     {figures(app_settled)}")
    print(f"bare window, peak memory {args.settle} s later (MiB)   {figures(bare_settled)}")
    print(f"settled memory ratio                        {figures(settled_ratios)}")


if __name__ == "__main__":
    sys.exit(main())
