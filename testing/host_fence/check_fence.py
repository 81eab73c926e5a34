#!/usr/bin/env python3
"""Compiles probe.cpp with the command a plug-in source is compiled with (from the build's
compile_commands.json): without a plant it must build; with each plant (#if PLANT == n, the
planted line below it) it must fail with an error at the planted line.

check_fence.py BUILD_DIR PROBE PLUGIN_SOURCE
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys


def plug_in_command(build_dir, source):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        for entry in json.load(f):
            if os.path.realpath(entry["file"]) == os.path.realpath(source):
                return entry["directory"], shlex.split(entry["command"])
    sys.exit(f"no compile command for {source} in {build_dir}")


def probe_command(words, probe, plant):
    out, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = True
        else:
            out.append(word)
    if "-DDERO_HOST_EXTRAS" in out:
        sys.exit("the plug-in source is compiled with the host's extras")
    return out + ["-fsyntax-only", f"-DPLANT={plant}", probe]


def plants(probe):
    found = []
    with open(probe) as f:
        lines = f.readlines()
    for number, line in enumerate(lines, start=1):
        m = re.match(r"#(?:el)?if PLANT == (\d+)\s*//\s*(.*)", line)
        if m:
            found.append((int(m.group(1)), number + 1, m.group(2).strip()))
    return sorted(found)


def main():
    build_dir, probe, source = sys.argv[1:4]
    probe = os.path.realpath(probe)
    directory, words = plug_in_command(build_dir, source)

    def compile_probe(plant):
        run = subprocess.run(probe_command(words, probe, plant), cwd=directory, capture_output=True, text=True)
        return run.returncode, run.stderr

    failures = 0
    code, errors = compile_probe(0)
    real_forms_build = code == 0
    if not real_forms_build:
        print(f"the real forms do not build:\n{errors}")
    planted = plants(probe)
    name = os.path.basename(probe)
    workers = min(4, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda p: compile_probe(p[0]), planted))
    shown = False
    for (plant, line, what), (code, errors) in zip(planted, results):
        at_line = [e for e in errors.splitlines()
                   if "[-Werror" not in e and (re.search(rf"{re.escape(name)}:{line}:\d+: error:", e) or
                                                re.search(rf"from [^ ]*{re.escape(name)}:{line}[:,]", e))]
        if code == 0 or not at_line:
            print(f"plant {plant} ({what}) does not fail at {name}:{line}:\n{errors}")
            failures += 1
        elif not shown:
            print(f"plant {plant} ({what}) fails as it should:")
            print("\n".join(errors.splitlines()[:8]))
            shown = True
    print(f"{len(planted)} planted extras, {len(planted) - failures} refused at their line")
    return 0 if real_forms_build and failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
