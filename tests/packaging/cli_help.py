"""What duplicate-finder-cli says about itself: its commands and, for each,
the options that `COMMAND --help` lists with the values they take. The man
page and the shell completions are checked against this, so neither can
drift from the program."""

import re
import subprocess
from dataclasses import dataclass, field

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests


@dataclass
class Option:
    names: list            # ["-h", "--help"]
    value: str = ""        # the placeholder without <>: "SIZE", "text|json", "0..3"

    @property
    def choices(self):
        """The values an enumerated placeholder allows, else []."""
        if "|" in self.value:
            return self.value.split("|")
        numbers = re.fullmatch(r"(\d+)\.\.(\d+)", self.value)
        if numbers:
            return [str(n) for n in range(int(numbers[1]), int(numbers[2]) + 1)]
        return []


@dataclass
class Command:
    name: str
    options: list = field(default_factory=list)

    def option(self, name):
        return next(o for o in self.options if name in o.names)

    @property
    def option_names(self):
        return {n for o in self.options for n in o.names}


def run_help(cli, *args):
    result = subprocess.run([cli, *args, "--help"], capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SystemExit(f"{cli} {' '.join(args)} --help exited {result.returncode}: {result.stderr}")
    return result.stdout


def commands(cli):
    """The commands of the overview, in its order."""
    names = []
    in_commands = False
    for line in run_help(cli).splitlines():
        if line.startswith("Commands:"):
            in_commands = True
            continue
        if in_commands:
            if not line.strip():
                break
            # "  scan FOLDER...   ..." or "  delete, move, remove, undo FILE.brx"
            words = re.match(r"\s+((?:[a-z-]+,?\s)+)", line + " ")
            if words and not line.startswith("      "):
                names += [w.strip(",") for w in words[1].split() if re.fullmatch(r"[a-z-]+,?", w)]
    if not {"scan", "search"} <= set(names):
        raise SystemExit(f"could not read the commands of {cli} --help: {names}")
    return [Command(name, options(cli, name)) for name in names]


def options(cli, command):
    """The options `cli COMMAND --help` lists."""
    found = []
    in_options = False
    for line in run_help(cli, command).splitlines():
        if line.startswith("Options:"):
            in_options = True
            continue
        if in_options:
            if not line.startswith("  "):
                break
            match = re.match(r"\s{2}(-[^\s<,]+(?:, -[^\s<,]+)*)(?: <([^>]+)>)?", line)
            if match:
                found.append(Option(match[1].split(", "), match[2] or ""))
    if not found:
        raise SystemExit(f"{cli} {command} --help lists no options")
    return found
