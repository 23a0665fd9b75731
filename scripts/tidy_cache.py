#!/usr/bin/env python3
"""Runs clang-tidy on one file of a build's compile_commands.json, skipping the run when the same
input was found clean before.

The key of a run is the clang-tidy version, every .clang-tidy that applies to the file, the
file's compile command, its preprocessed text and the text of every file the preprocessor read
(comments such as NOLINT and macros that nothing expands are not in the preprocessed text but
change what clang-tidy says). The source root and the build folder are replaced by placeholders
first, so a clone in another folder finds the results of an earlier one. Only clean runs are
stored: a file with a finding is parsed again every time, and its findings are shown every
time. A file that cannot be preprocessed is checked without the cache.

The cache lives outside the clone: $NIMBO_TIDY_CACHE, else $XDG_CACHE_HOME/nimbo-tidy, else
~/.cache/nimbo-tidy. An entry is an empty file named by its key; entries unused for 30 days are
removed by prune().

Usage as a program: scripts/tidy_cache.py <build dir> <file>   (exit status as clang-tidy's;
"tidy-cache: hit" on standard error when the run was skipped)
"""
import hashlib
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = pathlib.Path(__file__).resolve().parent.parent
UNUSED_DAYS = 30
# "# 12 "/path/file.h" 1 3": the files the preprocessor entered.
LINE_MARKER = re.compile(rb'^# \d+ "((?:[^"\\]|\\.)*)"', re.MULTILINE)


def cache_dir():
    if os.environ.get("NIMBO_TIDY_CACHE"):
        return pathlib.Path(os.environ["NIMBO_TIDY_CACHE"])
    base = os.environ.get("XDG_CACHE_HOME") or pathlib.Path.home() / ".cache"
    return pathlib.Path(base) / "nimbo-tidy"


class Tidy:
    """clang-tidy over the entries of one build's compile_commands.json, through the cache."""

    def __init__(self, build, tidy):
        self.build = pathlib.Path(build).resolve()
        self.tidy = tidy
        self.cache = cache_dir()
        # A file that two targets compile has two commands, and clang-tidy checks it with both.
        self.commands = {}
        for entry in json.loads((self.build / "compile_commands.json").read_text()):
            self.commands.setdefault(entry["file"], []).append(entry)
        self.version = subprocess.run([tidy, "--version"], capture_output=True,
                                      text=True).stdout
        # The preprocessor of the same release as clang-tidy, so that the text it reads is the
        # text clang-tidy parses.
        major = re.search(r"version (\d+)\.", self.version)
        candidates = ([f"clang++-{major.group(1)}"] if major else []) + ["clang++"]
        self.clang = next((c for c in candidates if shutil.which(c)), None)

    def _neutral(self, text):
        """The text with the build folder and the source root as placeholders."""
        if isinstance(text, bytes):
            return text.replace(bytes(self.build), b"<build>").replace(bytes(SOURCE), b"<source>")
        return text.replace(str(self.build), "<build>").replace(str(SOURCE), "<source>")

    def _tidy_configs(self, path):
        configs = []
        for folder in pathlib.Path(path).parents:
            config = folder / ".clang-tidy"
            if config.is_file():
                configs.append(self._neutral(str(config)) + "\n" + config.read_text())
        return configs

    def key(self, path):
        """The key of the file's run, or None when it cannot be made."""
        entries = self.commands.get(path)
        if not entries or self.clang is None:
            return None
        digest = hashlib.sha256()

        def add(label, data):
            data = data if isinstance(data, bytes) else data.encode()
            digest.update(f"{label} {len(data)}\n".encode())
            digest.update(data)

        add("clang-tidy", self.version)
        for config in self._tidy_configs(path):
            add("config", config)
        for entry in entries:
            if not self._add_command(entry, path, add):
                return None
        return digest.hexdigest()

    def _add_command(self, entry, path, add):
        """Adds one compile command of the file, its preprocessed text and the files it read to
        the key; False when the file cannot be preprocessed with it."""
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        flags = []
        skip = False
        for arg in args[1:]:
            if skip:
                skip = False
            elif arg == "-o":
                skip = True
            elif arg != "-c" and not arg.startswith("-o"):
                flags.append(arg)
        # Clang reads the command as clang-tidy does; gcc's own options are left for it to
        # ignore, and the source file is the last argument.
        preprocess = [self.clang, "-E", "-Wno-unknown-warning-option", "-Qunused-arguments",
                      *[f for f in flags if f != path], path]
        run = subprocess.run(preprocess, cwd=entry["directory"], capture_output=True)
        if run.returncode != 0:
            return False
        add("directory", self._neutral(entry["directory"]))
        add("compiler", os.path.basename(args[0]))
        for flag in flags:
            add("flag", self._neutral(flag))
        add("preprocessed", self._neutral(run.stdout))
        directory = pathlib.Path(entry["directory"])
        seen = set()
        for match in LINE_MARKER.finditer(run.stdout):
            name = match.group(1).decode(errors="surrogateescape")
            name = re.sub(r"\\(.)", r"\1", name)
            if name in seen or name.startswith("<"):
                continue
            seen.add(name)
            try:
                add("file " + self._neutral(name), (directory / name).read_bytes())
            except OSError:
                return False
        return True

    def check(self, path):
        """Runs clang-tidy on the file unless its key is known clean. Returns (return code,
        standard output, whether the cache answered)."""
        key = self.key(path)
        entry = self.cache / key[:2] / key if key else None
        if entry is not None and entry.exists():
            try:
                os.utime(entry)
            except OSError:
                pass
            return 0, "", True
        run = subprocess.run([self.tidy, "-p", str(self.build), "--quiet", path],
                             capture_output=True, text=True)
        clean = run.returncode == 0 and not re.search(r": (warning|error): ", run.stdout)
        if entry is not None and clean:
            entry.parent.mkdir(parents=True, exist_ok=True)
            with tempfile.NamedTemporaryFile(dir=entry.parent, delete=False) as temporary:
                temporary.write(self._neutral(path).encode() + b"\n")
            os.replace(temporary.name, entry)
        return run.returncode, run.stdout, False

    def prune(self):
        """Removes the entries that no run has used for UNUSED_DAYS days."""
        oldest = time.time() - UNUSED_DAYS * 86400
        for entry in self.cache.glob("??/*"):
            try:
                if entry.stat().st_mtime < oldest:
                    entry.unlink()
            except OSError:
                pass


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} <build dir> <file>")
    tidy = Tidy(sys.argv[1], shutil.which("clang-tidy-14") or "clang-tidy")
    code, out, hit = tidy.check(str(pathlib.Path(sys.argv[2]).resolve()))
    sys.stdout.write(out)
    if hit:
        print("tidy-cache: hit", file=sys.stderr)
    sys.exit(code)


if __name__ == "__main__":
    main()
