#!/usr/bin/env python3
"""The man page duplicate-finder-cli(1) names every command of the program,
every option that `duplicate-finder-cli COMMAND --help` lists, and every value
of an option that takes one of a few values.

    check_man_page.py CLI MAN_PAGE.scd
"""

import re
import sys

import cli_help


def mentioned(word, text):
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


def main(cli, page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    missing = []
    for command in cli_help.commands(cli):
        if not re.search(r"\*" + re.escape(command.name) + r"\*", text):
            missing.append(f"the command {command.name}")
        for option in command.options:
            missing += [f"{command.name} {name}" for name in option.names if not mentioned(name, text)]
            missing += [f"{command.name} {option.names[-1]} {value}"
                        for value in option.choices if not re.search(r"[*_]" + re.escape(value) + r"[*_]", text)]
    if missing:
        print(f"{page} does not mention:", *missing, sep="\n  ")
        return 1
    print(f"{page} mentions every command, option and option value")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
