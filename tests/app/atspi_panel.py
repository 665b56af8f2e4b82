#!/usr/bin/env python3
"""The panel through the accessibility bus, as a screen reader's client meets it.

Lists the panel's accessible tree, finds "Input gain" with the value the panel shows for it,
sets another value through the reader's value interface, and checks that the panel shows it and
that the simulated processor received it (q9sim --print-changes writes what it receives to the
log named on the command line). Exits 0 when all of that holds, 1 otherwise.
"""

import re
import sys
import time

import pyatspi

SIM_LOG = sys.argv[1]
INPUT_GAIN_OFFSET = 10.0  # the input gain display shows the parameter plus 10 dB


def wait_for(what, probe, seconds=30.0, tell=None):
    """Polls probe until it returns something true; fails after the time given, first calling
    tell (to show what there was)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the tree changes under the client while the panel starts
            found = None
        if found:
            return found
        time.sleep(0.2)
    print("timed out waiting for " + what)
    if tell:
        tell()
    sys.exit(1)


def panel_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "q9":
            for window in app:
                if window is not None and window.name == "Q9" and window.childCount > 20:
                    return window
    return None


def children(window):
    return [child for child in window if child is not None]


def value_text(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def list_tree(window):
    print("%s %r: %d children" % (window.getRoleName(), window.name, window.childCount))
    for child in children(window):
        line = "  %-14s %-32r %-14s" % (child.getRoleName(), child.name,
                                          ",".join(pyatspi.stateToString(s)
                                                   for s in child.getState().getStates()
                                                   if s in (pyatspi.STATE_FOCUSED,
                                                            pyatspi.STATE_CHECKED)))
        try:
            value = child.queryValue()
            line += " value %g (%g to %g)" % (value.currentValue, value.minimumValue,
                                             value.maximumValue)
        except NotImplementedError:
            text = value_text(child)
            if text:
                line += " text %r" % text
        print(line)


def find(window, name, role):
    for child in children(window):
        if child.name == name and child.getRole() == role:
            return child
    return None


def shown_gain(window):
    """The input gain display's text and its number ("56.0 dB" gives 56.0)."""
    display = find(window, "Input gain", pyatspi.ROLE_LABEL)
    text = value_text(display) if display else ""
    match = re.match(r"^(-?\d+(\.\d+)?) dB$", text)
    return (text, float(match.group(1))) if match else None


def sim_gain_lines():
    with open(SIM_LOG, encoding="utf-8", errors="replace") as log:
        return [line.strip() for line in log if line.startswith("q9sim: channel 0 0100 ")]


def main():
    window = wait_for("the panel on the accessibility bus", panel_window)
    # On line and holding the processor's values: the connection reads "Online".
    wait_for("the panel to be on line",
             lambda: any(value_text(c).strip() == "Online" for c in children(window)
                         if c.getRole() == pyatspi.ROLE_LABEL),
             tell=lambda: list_tree(window))
    list_tree(window)

    knob = wait_for("a dial named Input gain", lambda: find(window, "Input gain", pyatspi.ROLE_DIAL))
    shown = wait_for("the input gain display", lambda: shown_gain(window))
    value = knob.queryValue()
    print("Input gain: the panel shows %r, the reader reads %g (%g to %g)"
          % (shown[0], value.currentValue, value.minimumValue, value.maximumValue))
    if abs(value.currentValue - shown[1]) > 0.05:
        print("the reader's value is not the one on screen")
        return 1
    if knob.getState().contains(pyatspi.STATE_SENSITIVE) is False:
        print("Input gain is not available while on line")
        return 1

    wanted = 40.0 if abs(shown[1] - 40.0) > 1.0 else 50.0
    before = len(sim_gain_lines())
    value.currentValue = wanted
    on_screen = wait_for("the panel to show %.1f dB" % wanted,
                         lambda: shown_gain(window) if shown_gain(window)[1] == wanted else None)
    print("set %g: the panel shows %r" % (wanted, on_screen[0]))
    expected = "= %+.1f dB" % (wanted - INPUT_GAIN_OFFSET)
    received = wait_for("q9sim to receive the input gain",
                        lambda: [l for l in sim_gain_lines()[before:] if l.endswith(expected)])
    print("q9sim received: " + received[-1])
    if abs(knob.queryValue().currentValue - wanted) > 0.05:
        print("the reader does not read the new value")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
