#!/usr/bin/python3
"""Runs Orca, the desktop's screen reader, for a test: its settings in a folder of the test's own,
its speech going to a server that says nothing (qiyu_silent_speech) so that what it says is only
in its debug log ("SPEECH OUTPUT" lines, each with the time it was said), written line by line.

    orca_run.py SETTINGS_FOLDER DEBUG_LOG [key=value ...]

Each key=value is one of Orca's settings for this run (a Python literal: enableKeyEcho=False).
Orca's own launcher is not used: it refuses to start while another Orca of the same user runs
(tests run side by side, each on its own session and accessibility bus) and would kill it if told
to replace it."""

import ast
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def main():
    folder, log = sys.argv[1], sys.argv[2]
    chosen = {"speechServerFactory": "qiyu_silent_speech",
              "speechFactoryModules": ["qiyu_silent_speech"],
              "enableSpeech": True}
    for item in sys.argv[3:]:
        key, _, value = item.partition("=")
        chosen[key] = ast.literal_eval(value)
    os.makedirs(folder, exist_ok=True)

    from orca import debug
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w", buffering=1, encoding="utf-8")

    from orca import orca
    manager = orca.getSettingsManager()
    if not manager:
        print("Orca's settings manager did not load", file=sys.stderr)
        return 1
    manager.activate(folder, chosen)
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
