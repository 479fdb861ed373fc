#!/usr/bin/env python3
"""Runs the installer under a pseudo-terminal and answers each prompt only
after it has appeared, so a prompt kept in a buffer makes the test time out.
The second disk is put in only once the installer asks for it.

Usage: prompt_flush_test.py INSTALL_PROGRAM
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20.0


class Terminal:
    def __init__(self, program, cwd, env):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen([program], cwd=cwd, env=env, stdin=slave,
                                        stdout=slave, stderr=slave, close_fds=True)
        os.close(slave)
        self.seen = b""
        self.matched = 0

    def expect(self, text):
        """Waits until `text` appears after what was matched before."""
        wanted = text.encode()
        deadline = time.monotonic() + TIMEOUT
        while True:
            found = self.seen.find(wanted, self.matched)
            if found != -1:
                self.matched = found + len(wanted)
                return
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                sys.exit("timed out waiting for %r; the terminal shows:\n%r" % (text, self.seen))
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the program ended and the terminal closed
                chunk = b""
            if not chunk:
                sys.exit("the terminal closed before %r; it showed:\n%r" % (text, self.seen))
            self.seen += chunk

    def answer(self, text):
        os.write(self.master, text.encode() + b"\r")

    def wait(self):
        status = self.process.wait(timeout=TIMEOUT)
        os.close(self.master)
        return status


def main():
    program = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vantrel-pty-")
    try:
        disk = os.path.join(root, "disk")
        os.makedirs(disk)
        os.makedirs(os.path.join(root, "c"))
        for row in range(1, 15):
            with open(os.path.join(disk, "area%02d.vtr" % row), "wb") as f:
                f.write(b"region %d\r\n" % row)
        for name in ("vtr.drv", "zam.vtr"):
            with open(os.path.join(disk, name), "wb") as f:
                f.write(b"stand-in " + name.encode())
        os.makedirs(os.path.join(root, "c", "zam"))
        with open(os.path.join(root, "c", "zam", "config.zam"), "wb") as f:
            f.write(b"sound=on\r\n")
        env = dict(os.environ, DOSDRIVES="c=" + os.path.join(root, "c"),
                   XDG_DATA_HOME=os.path.join(root, "data"))

        term = Terminal(program, disk, env)
        term.expect("Vantrel installation and setup")
        term.expect("(The default is c:\\vtr)? ")
        term.answer("")
        term.expect("Installing: area14.vtr")
        term.expect("Put disk 2 in the drive and press enter when ready")
        with open(os.path.join(disk, "fixbuild.exe"), "wb") as f:
            f.write(b"MZ disk 2")
        term.answer("")
        term.expect("Installing: fixbuild.exe")
        term.expect("Do you have Tesmara's ZAM? ")
        term.answer("y")
        term.expect("Enter the drive\\path where ZAM is installed")
        term.answer("c:\\zam")
        term.expect("Installing: zam.vtr")
        term.expect("Do you have Microsoft Flight Simulator? ")
        term.answer("n")
        status = term.wait()
        if status != 0:
            sys.exit("exit status %d; the terminal showed:\n%r" % (status, term.seen))
        with open(os.path.join(root, "c", "VTR", "FIXBUILD.EXE"), "rb") as f:
            if f.read() != b"MZ disk 2":
                sys.exit("fixbuild.exe was not copied from disk 2")
        with open(os.path.join(root, "c", "zam", "config.zam"), "rb") as f:
            if f.read() != b"sound=on\r\ndriver=c:\\vtr\\vtr.drv\r\n":
                sys.exit("config.zam did not get the driver line")
    finally:
        shutil.rmtree(root)
    print("every prompt appeared before its answer was typed")


if __name__ == "__main__":
    main()
