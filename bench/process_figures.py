"""What one run of a program costs beside its time: page faults, peak resident memory, threads
started and instructions executed. Shared by the whole-process benchmarks in this folder."""
import os, re, shutil, statistics, subprocess, tempfile, time


def installed_copy(program, folder):
    """A copy of the program in `folder`, written as an installer writes it. The file as the
    linker wrote it sits differently in the page cache: run from there, nimbo took about 10 %
    more page faults and another peak memory than an installed copy."""
    copy = os.path.join(folder, f"{len(os.listdir(folder))}-{os.path.basename(program)}")
    shutil.copy(program, copy)
    return copy


def timed_run(cmd):
    """Runs cmd once with its output discarded: (wall seconds, page faults)."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, null.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(cmd)} failed with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_minflt + usage.ru_majflt


def interleaved(commands, runs, warmup):
    """Runs the named commands in turn, round after round, so that a change in the machine's
    load reaches them all alike. Returns {name: [(wall, faults), ...]}."""
    samples = {name: [] for name in commands}
    for round_no in range(warmup + runs):
        for name, cmd in commands.items():
            sample = timed_run(cmd)
            if round_no >= warmup:
                samples[name].append(sample)
    return samples


def peak_rss_kib(cmd):
    """Peak resident memory, from a run of its own under GNU time: the spawning above shares
    this Python process's memory until the exec, which would count in."""
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True)
    return int(run.stderr.strip().splitlines()[-1])


def threads_started(cmd):
    """1 + the threads the process creates (none of nimbo's threads ends before exit)."""
    with tempfile.NamedTemporaryFile("r") as trace:
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=clone,clone3", "-o", trace.name] + cmd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return 1 + sum(1 for line in trace if "CLONE_THREAD" in line)


def instructions(cmd):
    """Instructions executed, counted by callgrind (this machine has no hardware counters)."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"Collected : (\d+)", run.stderr).group(1))


def summary(samples):
    walls = [s[0] for s in samples]
    return {"median": statistics.median(walls), "best": min(walls),
            "faults": statistics.median(s[1] for s in samples)}


def print_table(commands, samples, base_of, with_threads=True):
    """One line per command: times, its ratio to its baseline (base_of[name]), faults, memory,
    threads and instructions."""
    figures = {name: summary(samples[name]) for name in commands}
    width = max(len(name) for name in commands)
    print(f"{'':{width}s} {'median':>9s} {'best':>9s} {'ratio':>6s} {'faults':>7s} {'peak RSS':>9s} "
          f"{'threads':>7s} {'instr.':>8s}")
    for name, cmd in commands.items():
        f = figures[name]
        base = figures[base_of[name]]["median"] if base_of.get(name) else None
        ratio = f"{f['median'] / base:5.2f}x" if base else ""
        threads = str(threads_started(cmd)) if with_threads else ""
        print(f"{name:{width}s} {f['median'] * 1e3:7.2f}ms {f['best'] * 1e3:7.2f}ms {ratio:>6s} "
              f"{f['faults']:7.0f} {peak_rss_kib(cmd) / 1024:6.1f}MiB {threads:>7s} "
              f"{instructions(cmd) / 1e6:7.2f}M")
