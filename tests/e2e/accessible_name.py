#!/usr/bin/env python3
"""accessible_name.py PID: the path field of the program running as PID, read
over AT-SPI: its accessible name is its label's text, "Starting point:", and
the label names it (labelled-by). Prints what it finds; exits 1 on a fault."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def entries(node, depth=0):
    if node is None or depth > 40:
        return
    if node.get_role() == Atspi.Role.TEXT and node.get_state_set().contains(
            Atspi.StateType.EDITABLE):
        yield node
    for i in range(node.get_child_count()):
        yield from entries(node.get_child_at_index(i), depth + 1)


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 30
    fields = []
    while time.monotonic() < deadline and not fields:
        app = application(pid)
        fields = list(entries(app)) if app else []
        if not fields:
            time.sleep(0.2)
    if not fields:
        print("FAIL: no editable text field of the program over AT-SPI")
        return 1
    field = fields[0]
    name = field.get_name()
    labels = [target.get_name()
              for relation in field.get_relation_set()
              if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
              for target in (relation.get_target(i) for i in range(relation.get_n_targets()))]
    print("path field: name %r, labelled by %r" % (name, labels))
    ok = name == "Starting point:" and "Starting point:" in labels
    if not ok:
        print("FAIL: the path field is not named by its label")
    return 0 if ok else 1


sys.exit(main())
