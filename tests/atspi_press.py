#!/usr/bin/python3
# Drives a running program through the AT-SPI bus as a screen reader does:
# finds, in the window whose name matches, the object with the role and the
# name given and performs one of its actions (or checks that there is no such
# object). Exit status: 0 done, 1 the action failed or an object that should
# be absent is there, 2 nothing found in time, 77 no AT-SPI to talk to.
import argparse
import re
import sys
import time

try:
    import pyatspi
except Exception as e:  # pragma: no cover - depends on the machine
    print("pyatspi cannot be imported: %s" % e)
    sys.exit(77)


def children(obj):
    for i in range(obj.childCount):
        try:
            c = obj.getChildAtIndex(i)
        except Exception:
            continue
        if c is not None:
            yield c


def descendants(obj, depth=0):
    for c in children(obj):
        yield c
        if depth < 12:
            yield from descendants(c, depth + 1)


def actions_of(obj):
    try:
        a = obj.queryAction()
    except Exception:
        return None, []
    return a, [a.getName(i) for i in range(a.nActions)]


def dump(obj, depth=0):
    _, names = actions_of(obj)
    print("  " * depth + "%s %r actions=%s" % (obj.getRoleName(), obj.name, names))
    for c in children(obj):
        dump(c, depth + 1)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def act_and_listen(action, index, args):
    """Performs the action once the program knows a tool listens to name
    changes, and waits for the announcement of the new name."""
    from gi.repository import GLib
    heard = []

    def on_name(event):
        # Qt sends the object, not the name, along: the name is asked of it.
        try:
            name = event.source.name
        except Exception:
            name = None
        print("name change: %r (%r)" % (name, event.any_data))
        if args.expect_name_event in (name, str(event.any_data)):
            heard.append(event)
            pyatspi.Registry.stop()

    def act():
        if not action.doAction(index):
            print("%r refused %r" % (args.name, args.action))
            pyatspi.Registry.stop()
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    GLib.timeout_add(1000, act)
    GLib.timeout_add(int(args.timeout * 1000), give_up)
    pyatspi.Registry.start()
    if not heard:
        print("no announcement of the name %r" % args.expect_name_event)
        return False
    print("announced: %r" % args.expect_name_event)
    return True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--window", required=True, help="regular expression for the window's name")
    p.add_argument("--role", required=True, help="AT-SPI role, e.g. push_button")
    p.add_argument("--name", required=True)
    p.add_argument("--action", help="the action to perform, e.g. Press")
    p.add_argument("--absent", action="store_true", help="succeed when there is no such object")
    p.add_argument("--expect-name-event", metavar="NAME",
                   help="after the action, wait for the program to announce that an object is now named NAME")
    p.add_argument("--timeout", type=float, default=20)
    p.add_argument("--call-timeout", type=float, default=0,
                   help="seconds the action's call may take before it counts as failed (0: the bus's own)")
    args = p.parse_args()

    role = getattr(pyatspi, "ROLE_" + args.role.upper())
    deadline = time.monotonic() + args.timeout
    app = window = None
    while time.monotonic() < deadline:
        try:
            app = application(args.pid)
            if app is not None:
                window = next((w for w in children(app) if re.search(args.window, w.name or "")), None)
            if window is not None:
                break
        except Exception as e:
            print("not yet: %s" % e)
        time.sleep(0.2)
    if app is None:
        print("the program never reached the AT-SPI registry")
        sys.exit(77 if args.absent else 2)
    if window is None:
        print("no window matches %r" % args.window)
        dump(app)
        sys.exit(2)

    found = [o for o in descendants(window) if o.getRole() == role and o.name == args.name]
    if args.absent:
        if found:
            print("%s %r is exposed" % (args.role, args.name))
            dump(window)
            sys.exit(1)
        print("no %s %r, as expected" % (args.role, args.name))
        sys.exit(0)
    if len(found) != 1:
        print("%d objects are %s %r" % (len(found), args.role, args.name))
        dump(window)
        sys.exit(2)
    obj = found[0]
    if not args.action:
        sys.exit(0)
    action, names = actions_of(obj)
    if args.action not in names:
        print("%r has no action %r, only %s" % (args.name, args.action, names))
        sys.exit(1)
    if args.call_timeout:
        pyatspi.setTimeout(int(args.call_timeout * 1000), int(args.call_timeout * 1000))
    if args.expect_name_event:
        sys.exit(0 if act_and_listen(action, names.index(args.action), args) else 1)
    if not action.doAction(names.index(args.action)):
        print("%r refused %r" % (args.name, args.action))
        sys.exit(1)
    print("%s %r: %s done" % (args.role, args.name, args.action))
    sys.exit(0)


main()
