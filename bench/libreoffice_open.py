#!/usr/bin/python3
"""Times LibreOffice opening password-protected workbooks: one headless soffice, started once,
loads each file with its password; the time runs from the load call until the document is
returned. Prints "FILE SECONDS CPU_SECONDS" a line, the CPU time being soffice's own during
the load (user and system), which a busy machine inflates less than the elapsed time.

Usage: libreoffice_open.py FILE...   (password: MAKHZAN_PASSWORD, else the program's default)
Run with /usr/bin/python3, whose uno module matches the installed LibreOffice."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

DEFAULT_PASSWORD = "58402638514"


def password():
    return os.environ.get("MAKHZAN_PASSWORD", DEFAULT_PASSWORD)


def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name, p.Value = name, value
        out.append(p)
    return tuple(out)


def file_url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


class Soffice:
    """A headless soffice with a profile of its own, stopped and removed on leaving, so that
    neither a user's LibreOffice nor a stray process is touched or left behind."""

    def __enter__(self):
        # A bench stopped with a signal still stops its soffice on the way out.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
        self.profile = tempfile.mkdtemp(prefix="makhzan-lo-")
        pipe = "makhzan_bench_%d" % os.getpid()
        # A session of its own: soffice is a script that starts soffice.bin, and the whole group
        # has to go when we are done.
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore",
             "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
             "--accept=pipe,name=%s;urp;" % pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120
        while True:
            try:
                ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    self._stop()
                    raise RuntimeError("soffice did not start")
                time.sleep(0.5)
        self.desktop = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", ctx)
        # Calc's libraries load with the first spreadsheet, not with the first measured file.
        doc = self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                props(Hidden=True))
        doc.close(True)
        return self

    def load(self, path, pw):
        doc = self.desktop.loadComponentFromURL(
            file_url(path), "_blank", 0, props(Hidden=True, Password=pw))
        if doc is None:
            raise RuntimeError("LibreOffice could not open " + path)
        return doc

    def cpu_seconds(self):
        """User and system time of soffice's processes so far (they share its session)."""
        ticks = 0
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) == self.proc.pid:  # the session
                ticks += int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")

    def _stop(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __exit__(self, *exc):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge goes down with soffice
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
        self._stop()
        return False


def main(files):
    if not files:
        print(__doc__, file=sys.stderr)
        return 2
    pw = password()
    with Soffice() as lo:
        for path in files:
            start, cpu = time.monotonic(), lo.cpu_seconds()
            doc = lo.load(path, pw)
            seconds, cpu = time.monotonic() - start, lo.cpu_seconds() - cpu
            doc.close(True)
            print("%s %.1f %.1f" % (path, seconds, cpu), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
