# The helper through which Quorlin keeps one headless LibreOffice between
# spreadsheet conversions (src/render/officeconvert.cpp starts it). It is
# shipped beside the programs and run by Debian's python3, which has UNO when
# python3-uno is installed.
#
#   officeconverter.py keep HOME PROGRAM ARG...
#       Starts LibreOffice (PROGRAM ARG...) in a process group of its own,
#       prints that group's id on a line, and watches both LibreOffice and its
#       own standard input. Standard input is a pipe whose other end only the
#       owning program holds: when it ends (the program closed it, exited,
#       crashed, aborted or was killed), LibreOffice's group is killed and the
#       folder HOME, which holds the private profile, is removed. The same
#       happens when LibreOffice ends on its own. Needs no UNO.
#   officeconverter.py convert PIPE SOURCE TARGET WAIT
#       Connects to the LibreOffice listening on PIPE (waiting up to WAIT
#       seconds while it starts), loads SOURCE hidden with macros and external
#       links off, and stores it as flat OpenDocument in TARGET.
#
# Exit codes: 0 done, 2 no connection, 3 not loaded, 4 not stored, 5 no UNO,
# 6 LibreOffice could not be started, 64 wrong arguments.

import os
import select
import shutil
import signal
import subprocess
import sys
import time


def prop(name, value):
    from com.sun.star.beans import PropertyValue

    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def convert(pipe, source, target, wait):
    try:
        import uno
        from com.sun.star.connection import NoConnectException
    except Exception as e:
        print(e)
        return 5
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + wait
    while True:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except NoConnectException:
            if time.monotonic() > deadline:
                return 2
            time.sleep(0.05)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    try:
        doc = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(source), "_blank", 0,
            (prop("Hidden", True), prop("ReadOnly", True),
             prop("MacroExecutionMode", 0), prop("UpdateDocMode", 0)))
    except Exception as e:
        print(e)
        return 3
    if doc is None:
        return 3
    try:
        doc.storeToURL(uno.systemPathToFileUrl(target),
                       (prop("FilterName", "OpenDocument Spreadsheet Flat XML"),))
    except Exception as e:
        print(e)
        return 4
    finally:
        try:
            doc.close(True)
        except Exception:
            pass
    return 0


def running_in_group(group):
    # Zombies have ended; whoever reaps them is not this process.
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # "pid (name) state ppid pgrp ...": the name may hold anything.
        rest = stat[stat.rfind(b")") + 2:].split()
        if len(rest) > 2 and rest[0] != b"Z" and int(rest[2]) == group:
            return True
    return False


def end_group(office):
    try:
        os.killpg(office.pid, signal.SIGKILL)
    except OSError:
        pass
    office.wait()
    # soffice.bin, the launcher's child, may outlive it by a moment; the
    # profile is removed once nothing can write into it any more.
    deadline = time.monotonic() + 5
    while running_in_group(office.pid) and time.monotonic() < deadline:
        time.sleep(0.02)


def keep(home, command):
    # Ended by a signal, it still cleans up.
    def stop(signum, frame):
        raise SystemExit(1)

    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, stop)
    office = None
    try:
        try:
            office = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      cwd=home, start_new_session=True)
        except OSError as e:
            print("failed %s" % e, flush=True)
            return 6
        print(office.pid, flush=True)
        # A pidfd tells at once when LibreOffice ends; without one, look often.
        watched = [sys.stdin.fileno()]
        step = None
        try:
            watched.append(os.pidfd_open(office.pid))
        except (AttributeError, OSError):
            step = 0.2
        while office.poll() is None:
            ready = select.select(watched, [], [], step)[0]
            if sys.stdin.fileno() in ready and not os.read(sys.stdin.fileno(), 512):
                break
        return 0
    finally:
        if office is not None:
            end_group(office)
        shutil.rmtree(home, ignore_errors=True)


def main(argv):
    if len(argv) >= 4 and argv[1] == "keep":
        return keep(argv[2], argv[3:])
    if len(argv) == 6 and argv[1] == "convert":
        try:
            wait = float(argv[5])
        except ValueError:
            wait = -1
        if wait >= 0:
            return convert(argv[2], argv[3], argv[4], wait)
    print("usage: officeconverter.py keep HOME PROGRAM ARG... | "
          "convert PIPE SOURCE TARGET WAIT", file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
