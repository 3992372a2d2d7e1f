#!/usr/bin/python3
"""screen_reader_events.py PROGRAM DOCUMENT

What a screen reader hears of the program, as an AT-SPI client hears it: the program runs with
its accessibility bridge on (as it is while a screen reader runs), keys go in through xdotool,
and the events and the object tree are read back through pyatspi. Run by
screen_reader_events.sh inside a private session bus with the AT-SPI bus started; DOCUMENT
holds two orders, both "vergeben". Prints each failure and exits 1 when there was one.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

program, document = sys.argv[1], sys.argv[2]
main_title = document.rsplit("/", 1)[-1] + " - Zelmora"
failures = []
events = []


def fail(text):
    if os.environ.get("ZELMORA_ATSPI_TRACE"):
        for event in events:
            print(event, file=sys.stderr)
    print("screen_reader_events: " + text, file=sys.stderr)
    failures.append(text)


def record(event):
    source = event.source
    try:
        states = source.getState()
        events.append({
            "type": event.type,
            "detail": event.detail1,
            "role": source.getRoleName(),
            "name": source.name,
            "parent": source.parent.getRoleName() if source.parent is not None else "",
            "selected": states.contains(pyatspi.STATE_SELECTED),
        })
    except GLib.GError:
        pass  # the object went away before it could be asked (a closed dialog's parts)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def window_id(title):
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(proc.pid), "--name", "^" + re.escape(title) + "$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        if proc.poll() is not None:
            sys.exit("screen_reader_events: the program ended waiting for " + title)
        pump(0.1)
    shown = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid),
                            "--name", "."], capture_output=True, text=True).stdout.split()
    names = [subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                            text=True).stdout.strip() for w in shown]
    sys.exit("screen_reader_events: no window %s (shown: %s)" % (title, names))


def send(title, *keys):
    """Keys into the window with this title, as a user typing there would send them."""
    window = window_id(title)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
    pump(0.3)
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
        pump(0.3)


def gone(title):
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(proc.pid), "--name", "^" + re.escape(title) + "$"],
                               capture_output=True, text=True).stdout.split()
        if not found:
            return
        pump(0.1)
    sys.exit("screen_reader_events: " + title + " stays open")


def back_to_main():
    """The main window gets the focus back, as a window manager gives it after a dialog."""
    pump(0.3)
    send(main_title)


def settle(heard, seconds=15):
    """Waits until heard() holds (a slow machine may take seconds), then a little more, so a
    later event that would undo it is heard too; returns whether it holds then."""
    end = time.monotonic() + seconds
    while not heard() and time.monotonic() < end:
        pump(0.1)
    pump(0.5)
    return heard()


def focus_problem(since, order_id):
    """What is wrong with the last focus event since then, or None when it names the cell of
    the selected order."""
    focus = [e for e in events[since:] if e["type"] == "focus:"]
    if not focus:
        return "no focus event at all"
    last = focus[-1]
    if last["role"] != "table cell" or last["parent"] != "table" or not last["selected"]:
        return "the focus event names the %s \"%s\", not a cell of the selected row" % (
            last["role"], last["name"])
    if last["name"] != order_id:
        return "the focus event names the cell \"%s\", not the selected order %s" % (
            last["name"], order_id)
    return None


def expect_focus_on_selected_order(since, order_id, what):
    if not settle(lambda: focus_problem(since, order_id) is None):
        fail(what + ": " + focus_problem(since, order_id))


def find(node, role, name=None, depth=0):
    if node is None or depth > 8:
        return None
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for i in range(node.childCount):
        # A table's children are its cells: nothing looked for here lies among them.
        if node.getRoleName() == "table":
            break
        hit = find(node.getChildAtIndex(i), role, name, depth + 1)
        if hit is not None:
            return hit
    return None


# The bus's switch that a screen reader turns on when it starts: Qt's bridge follows it.
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)
for kind in ("focus:", "object:state-changed:focused", "object:property-change:accessible-name",
             "object:property-change:accessible-description", "object:state-changed:checked"):
    pyatspi.Registry.registerEventListener(record, kind)

# Leaks are not looked for in the program here: Qt's bridge holds back every key until the
# accessibility registry has seen it, and a copy whose widget is gone by then (a key release
# meant for a dialog that its press closed) is never freed. Qt's own, and a matter of timing.
environment = dict(os.environ)
environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
proc = subprocess.Popen([program, document], env=environment)
try:
    app = None
    for _ in range(200):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.get_process_id() == proc.pid:
                app = child
        if app is not None:
            break
        pump(0.1)
    if app is None:
        sys.exit("screen_reader_events: the program does not show on the AT-SPI bus")
    window_id(main_title)
    pump(1.0)
    frame = find(app, "frame", main_title)
    if frame is None:
        sys.exit("screen_reader_events: no frame " + main_title)

    # The status bar: every part named; the lock-key panes by their keys, saying whether the
    # key is on.
    bar = find(frame, "status bar")
    if bar is None:
        fail("no status bar")
    else:
        for i in range(bar.childCount):
            part = bar.getChildAtIndex(i)
            if not part.name:
                fail("the status bar's %s at %d has no name" % (part.getRoleName(), i))
        for key in ("Feststelltaste", "Num-Taste", "Rollen-Taste"):
            pane = find(bar, "label", key)
            if pane is None:
                fail("no status bar pane named " + key)
            elif not re.fullmatch("Die %s ist (nicht )?eingerastet\\." % key, pane.description):
                fail("the %s pane says \"%s\"" % (key, pane.description))

    # Caps Lock on and off: the pane says so, and says that it changed.
    caps = find(bar, "label", "Feststelltaste") if bar is not None else None
    if caps is not None:
        for state in ("ist eingerastet", "ist nicht eingerastet"):
            since = len(events)
            send(main_title, "Caps_Lock")
            wanted = "Die Feststelltaste %s." % state
            if not settle(lambda: any(e["type"].endswith("accessible-description")
                                      and e["name"] == "Feststelltaste" for e in events[since:])
                          and caps.description == wanted):
                fail("after Caps Lock the pane says \"%s\", not \"%s\"" % (caps.description, wanted))

    # The bar toggles in the menu: check boxes, checked while their bar shows and not while it
    # is hidden.
    def toggle_problem(label, checked):
        item = find(frame, "check box", label)
        if item is None:
            shown = find(frame, "menu item", label)
            return "the menu item %s is a %s, not a check box" % (
                label, shown.getRoleName() if shown is not None else "missing item")
        if item.getState().contains(pyatspi.STATE_CHECKED) != checked:
            return "the menu item %s is%s checked" % (label, " not" if checked else "")
        return None

    # A switch is also announced, as a check box's is, so that a reader's cached state follows.
    def announced(since, label, checked):
        return any(e["type"] == "object:state-changed:checked" and e["name"] == label
                   and e["detail"] == int(checked) for e in events[since:])

    # Switched through the item's own action, as a screen reader presses it (the keys of
    # the menus are the keyboard test's).
    for label in ("Symbolleiste", "Statusleiste"):
        for checked, switch in ((True, False), (False, True), (True, True)):
            since = len(events)
            item = find(frame, "check box", label)
            if item is None:
                fail(toggle_problem(label, checked))
                break
            if switch:
                item.queryAction().doAction(0)
            if not settle(lambda: toggle_problem(label, checked) is None):
                fail(toggle_problem(label, checked))
            if switch and not settle(lambda: announced(since, label, checked)):
                fail("no state change to %s heard from %s"
                     % ("checked" if checked else "not checked", label))
    # Opened by its access key, the menu puts the focus on its first item, heard as the check
    # box it is.
    since = len(events)
    send(main_title, "alt+a")

    def first_item():
        return [e["role"] for e in events[since:]
                if e["type"] == "focus:" and e["name"] == "Symbolleiste"]
    if not settle(lambda: first_item()):
        fail("opening the menu gives no focus event for Symbolleiste")
    elif first_item()[-1] != "check box":
        fail("the open menu's first item is heard as a %s" % first_item()[-1])
    # Esc closes the menu (a second one leaves the menu bar) and the list names its cell again.
    def in_list():
        focus = [e for e in events[since:] if e["type"] == "focus:"]
        return bool(focus) and focus[-1]["role"] == "table cell"
    for _ in range(3):
        send(main_title, "Escape")
        if settle(in_list, 5):
            break

    # An entry dialog says the proposed ID in its description; closing it puts the focus on
    # the selected order again. The first arrow key selects the top row, the order 0.
    send(main_title, "Down")
    send(main_title, "ctrl+a")
    send("Auftragstyp wählen...", "Return")
    window_id("Internen Auftrag eingeben...")
    pump(0.5)
    entry = find(app, "dialog", "Internen Auftrag eingeben...")
    if entry is None:
        fail("the entry dialog is not on the AT-SPI bus")
    elif not re.search(r"\bID: 2\b", entry.description):
        fail("the entry dialog's description \"%s\" lacks the proposed ID 2" % entry.description)
    since = len(events)
    send("Internen Auftrag eingeben...", "Escape")
    gone("Internen Auftrag eingeben...")
    back_to_main()
    expect_focus_on_selected_order(since, "0", "after the entry dialog")

    # The status dialog cancelled, with its message box: the focus comes back to the order.
    since = len(events)
    send(main_title, "ctrl+m")
    send("Status ändern", "Escape")
    send("Abgebrochen...", "Return")
    gone("Abgebrochen...")
    back_to_main()
    expect_focus_on_selected_order(since, "0", "after the status dialog and its message")

    # A new state: the Status cell says it changed, under its new text.
    since = len(events)
    send(main_title, "ctrl+m")
    send("Status ändern", "Down", "Return")
    gone("Status ändern")
    back_to_main()

    def renamed():
        return [e["name"] for e in events[since:]
                if e["type"].startswith("object:property-change:accessible-name")
                and e["role"] == "table cell"]
    if not settle(lambda: "in Arbeit" in renamed()):
        fail("no name change of a cell to \"in Arbeit\" (heard: %s)" % renamed())
    expect_focus_on_selected_order(since, "0", "after the status change")

    # The details by Enter, closed with Esc.
    since = len(events)
    send(main_title, "Return")
    send("Auftrag nach ID anzeigen", "Escape")
    gone("Auftrag nach ID anzeigen")
    back_to_main()
    expect_focus_on_selected_order(since, "0", "after the details")

    # Saved and ended by Beenden, pressed through its item's action, so that a fault found on
    # the way (the sanitizer build's checks) shows in the exit status.
    send(main_title, "ctrl+s")
    pump(1.0)
    try:
        find(frame, "menu item", "Beenden").queryAction().doAction(0)
    except GLib.GError:
        pass  # the program may end before it answers
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        status = None
    if status != 0:
        fail("the program ended with status %s" % status)
finally:
    if proc.poll() is None:
        proc.terminate()
        proc.wait(timeout=30)

if failures:
    sys.exit(1)
print("screen_reader_events: passed")
