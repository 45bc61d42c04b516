#!/usr/bin/env python3
"""The host terminal for bench/console.sh: runs a command on a pty of its own, reads all it
writes (as a terminal that draws nothing would) and, for reda, types into it and watches it.

  console_host.py run ROWS COLS CMD...        run CMD on the pty until it ends
  console_host.py reda CPUS REDA WORKDIR TEST  one reda session, a measurement (see below)
  console_host.py tmux-tops N SOCKET           the CPU in ms over 10 s of a tmux server and its
                                               client with N windows each running `top -d 0.5`

The reda tests print one number: `throughput SCRIPT OUT` (the ms the script wrote to OUT),
`top N cascaded|maximised` (reda's CPU in ms over 10 s of a `top -d 0.5` console in front of N
idle consoles, the console where it cascades or maximised), `tops N` (reda's CPU in ms over
10 s of N `top -d 0.5` consoles, cascaded), `echo N` (the median ms from a key to its echo in
the program's window with N idle consoles), `scrollback` (the KiB reda's RSS grows by for a
console whose scroll-back is full of short lines, against an idle console).

Every `top` run has IDLE_TOTAL idle programs on the machine, in consoles or beside reda, so that
each top lists as many processes and writes as much whatever the number of consoles.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import termios
import time

NEXT_WINDOW = b"\x1dn"  # the desktop's prefix key, then n
BACKSPACE = b"\x7f"
MAXIMISE = b"\x1b x"  # Alt+Space, then the system menu's Maximize
IDLE_TOTAL = 50
TOP = "top -d 0.5"
MEASURED_SECONDS = 10.0


def spawn(rows, cols, argv, env=None, cwd=None):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        if cwd:
            os.chdir(cwd)
        try:
            os.execvpe(argv[0], argv, env if env is not None else os.environ)
        finally:
            os._exit(127)
    return pid, fd


def drain(fd, seconds):
    """Reads what comes for `seconds`; returns it, or None once the pty has closed."""
    out = bytearray()
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return bytes(out)
        if not select.select([fd], [], [], left)[0]:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return None
        if not chunk:
            return None
        out += chunk


def cpu_ms(pid):
    """The CPU time of all the process's threads, to the nanosecond (schedstat, not ticks)."""
    total = 0
    tasks = "/proc/%d/task" % pid
    for task in os.listdir(tasks):
        with open("%s/%s/schedstat" % (tasks, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e6


def idle_beside(count):
    """Idle programs outside any terminal, standing in for the consoles a run does not open."""
    return [subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
            for _ in range(count)]


def end_all(programs):
    for p in programs:
        p.kill()
        p.wait()


def run(rows, cols, argv):
    pid, fd = spawn(rows, cols, argv)
    while drain(fd, 1.0) is not None:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


class Reda:
    def __init__(self, cpus, reda, workdir):
        self.workdir = workdir
        env = {"TERM": "xterm-256color", "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
        self.pid, self.fd = spawn(45, 100, ["taskset", "-c", cpus, reda, "--ui=window"], env,
                                  workdir)
        self.wait_for(b"File Spec", 5)

    def wait_for(self, text, seconds):
        seen = b""
        end = time.monotonic() + seconds
        while text not in seen:
            if time.monotonic() > end:
                raise SystemExit("reda never showed %r" % text)
            chunk = drain(self.fd, 0.02)
            if chunk is None:
                raise SystemExit("reda ended")
            seen = seen[-256:] + chunk

    def settle(self, seconds=0.05):
        drain(self.fd, seconds)

    def type(self, data, settle=0.05):
        os.write(self.fd, data)
        self.settle(settle)

    def start(self, command):
        """At the file-spec prompt: lists nothing, starts `command`, back at the prompt."""
        self.type(b"nothing\r")
        self.type(command.encode() + b"\r", 0.15)

    def open_idle(self, count):
        idle = os.path.join(self.workdir, "idle.sh")
        with open(idle, "w") as f:
            f.write("echo idle; exec cat\n")
        for _ in range(count):
            self.start("sh " + idle)
            self.type(NEXT_WINDOW)  # the focus back to the program's window, first in the task bar
        if self.children() < count:
            raise SystemExit("only %d of %d idle consoles started" % (self.children(), count))

    def children(self):
        count = 0
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    count += int(f.read().rsplit(")", 1)[1].split()[1]) == self.pid
            except (OSError, ValueError, IndexError):
                pass
        return count

    def cpu_ms(self):
        return cpu_ms(self.reda_pid())

    def rss_kib(self):
        with open("/proc/%d/status" % self.reda_pid()) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def cpu_over(self, seconds):
        """reda's CPU in ms over `seconds`, after a second to settle."""
        self.settle(1.0)
        before = self.cpu_ms()
        self.settle(seconds)
        return self.cpu_ms() - before

    def reda_pid(self):
        return self.pid  # taskset execs reda in its own process

    def key_echo_ms(self, keys=int(os.environ.get("ECHO_KEYS", "150"))):
        times = []
        typed = 0
        for i in range(keys):
            start = time.perf_counter()
            os.write(self.fd, b"x")
            seen = b""
            while b"x" not in seen:
                if not select.select([self.fd], [], [], 2)[0]:
                    raise SystemExit("no echo")
                seen = os.read(self.fd, 65536)
            times.append((time.perf_counter() - start) * 1000)
            typed += 1
            self.settle(0.05)  # past the desktop's frame interval: a key of a typist, not a flood
            if typed == 40:
                self.type(BACKSPACE * typed, 0.1)
                typed = 0
        times.sort()
        return times[len(times) // 2]

    def close(self):
        os.kill(self.pid, signal.SIGHUP)
        drain(self.fd, 0.3)
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


def reda_test(cpus, reda, workdir, test, args):
    r = Reda(cpus, reda, workdir)
    try:
        if test == "throughput":
            script, out = args
            if os.path.exists(out):
                os.unlink(out)
            r.start("sh " + script)
            end = time.monotonic() + 120
            while not (os.path.exists(out) and os.path.getsize(out) > 0):
                if time.monotonic() > end:
                    raise SystemExit("the console's script never finished")
                r.settle(0.05)
            with open(out) as f:
                return f.read().strip()
        if test == "top":
            count, placement = int(args[0]), args[1]
            beside = idle_beside(IDLE_TOTAL - count)
            try:
                r.open_idle(count)
                r.start(TOP)
                if placement == "maximised":
                    r.type(MAXIMISE, 0.3)
                return "%.1f" % r.cpu_over(MEASURED_SECONDS)
            finally:
                end_all(beside)
        if test == "tops":
            beside = idle_beside(IDLE_TOTAL)
            try:
                for _ in range(int(args[0])):
                    r.start(TOP)
                    r.type(NEXT_WINDOW)
                return "%.1f" % r.cpu_over(MEASURED_SECONDS)
            finally:
                end_all(beside)
        if test == "echo":
            r.open_idle(int(args[0]))
            r.settle(0.5)
            return "%.3f" % r.key_echo_ms()
        if test == "scrollback":
            r.open_idle(1)
            r.settle(1.0)
            before = r.rss_kib()
            script = os.path.join(workdir, "full.sh")
            with open(script, "w") as f:
                f.write("seq 3000; exec cat\n")
            r.start("sh " + script)
            r.settle(1.0)
            return "%d" % (r.rss_kib() - before)
        raise SystemExit("no test " + test)
    finally:
        r.close()


def tmux_tops(count, socket):
    """tmux's peer of `tops`: a client on a pty of reda's size, with `count` windows of top."""
    tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
    beside = idle_beside(IDLE_TOTAL)
    pid, fd = spawn(45, 100, tmux + ["new-session", TOP], {**os.environ, "TERM": "xterm-256color"})
    try:
        drain(fd, 1.0)
        for _ in range(count - 1):
            subprocess.run(tmux + ["new-window", "-d", TOP], check=True)
        server = int(subprocess.run(tmux + ["display-message", "-p", "#{pid}"], check=True,
                                    capture_output=True, text=True).stdout)
        drain(fd, 1.0)
        before = cpu_ms(server) + cpu_ms(pid)
        drain(fd, MEASURED_SECONDS)
        return "%.1f" % (cpu_ms(server) + cpu_ms(pid) - before)
    finally:
        subprocess.run(tmux + ["kill-server"], check=False)
        drain(fd, 0.3)
        os.waitpid(pid, 0)
        os.close(fd)
        end_all(beside)


def main():
    if sys.argv[1] == "run":
        run(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:])
    elif sys.argv[1] == "tmux-tops":
        print(tmux_tops(int(sys.argv[2]), sys.argv[3]))
    elif sys.argv[1] == "reda":
        print(reda_test(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:]))


if __name__ == "__main__":
    main()
