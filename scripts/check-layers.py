#!/usr/bin/env python3
"""Fails when an include crosses a layer the wrong way.

The layers, lowest first (each may include only its own and lower ones):
  config   settings, platform seams, text and path helpers
  results  result rows and list, marking, file actions, the session log
  engine   scanner, search pipeline, comparisons, the search controller
  storage  session file, report, counters, start-up and the session's life
  gui, cli the windows (src/gui) and the command line (src/cli), which never include each other
  app      the desktop program's entry point
"""
import os
import re
import sys

ORDER = {'config': 0, 'results': 1, 'engine': 2, 'storage': 3, 'gui': 4, 'cli': 4, 'app': 5}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def layer(relative):
    return relative.split('/')[0]


def main():
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
    faults = []
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            own = layer(os.path.relpath(path, src))
            if own not in ORDER:
                faults.append(f'{os.path.relpath(path, src)}: not in a layer folder')
                continue
            with open(path, encoding='utf-8', errors='replace') as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match or not os.path.exists(os.path.join(src, match.group(1))):
                        continue
                    other = layer(match.group(1))
                    if ORDER.get(other, 99) > ORDER[own] or {own, other} == {'gui', 'cli'}:
                        faults.append(f'{os.path.relpath(path, src)}:{number}: {own} includes {other} '
                                      f'("{match.group(1)}")')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
