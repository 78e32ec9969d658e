#!/usr/bin/env python3
"""Runs the host commands of one test program under wine.

Starting a host program from wine (start.exe /unix) costs a wine process of
its own, a second or more on a loaded machine. A test instead drops a shell
script named *.req into the folder this server watches; the server takes it
(renamed to *.run, so that it runs once) and runs it with /bin/sh. It ends
when the folder goes or its parent (winrun) ends.

    hostcmds.py folder
"""
import os
import subprocess
import sys
import time


def main():
    folder = sys.argv[1]
    parent = os.getppid()
    running = []
    while os.path.isdir(folder) and os.getppid() == parent:
        try:
            names = sorted(n for n in os.listdir(folder) if n.endswith(".req"))
        except OSError:
            break
        for name in names:
            req = os.path.join(folder, name)
            run = req[:-4] + ".run"
            try:
                os.rename(req, run)
            except OSError:
                continue
            running.append(subprocess.Popen(["/bin/sh", "-c", '/bin/sh "$0"; rm -f "$0"', run],
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL))
        running = [p for p in running if p.poll() is None]
        time.sleep(0.01)


if __name__ == "__main__":
    main()
