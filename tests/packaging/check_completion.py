#!/usr/bin/env python3
"""Drives the shell completion of duplicate-finder-cli as a person pressing
Tab would, and checks what it offers against what the program says of itself
(`COMMAND --help`): every command, exactly the options of each command, the
values of options that take one of a few values, folders for folder options
and arguments, session files for session arguments.

    check_completion.py bash|zsh|fish CLI COMPLETION_SCRIPT

bash runs the completion function as bash-completion would (COMP_WORDS,
COMP_CWORD, COMPREPLY); zsh runs in a pseudo terminal (zsh/zpty) and lists
the choices of a typed line; fish answers `complete -C`. Exits 77 (skipped)
when the shell or bash-completion is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import cli_help

PROGRAM = "duplicate-finder-cli"
FOLDERS = {"sub", "other"}
FILES = ["a.brx", "UP.BRX", "b.pr2g", "c.txt", "r.htm", "s.html"]
SESSIONS = {"a.brx", "UP.BRX", "b.pr2g"} | FOLDERS
RULES = {"all", "none", "invert", "older", "newer", "smaller", "bigger", "lower-bitrate",
         "higher-bitrate", "shorter-track", "longer-track", "smaller-dimension", "bigger-dimension"}
# What a value placeholder of `--help` stands for.
VALUE_KINDS = {"DIR": FOLDERS, "FOLDER": FOLDERS, "FILE.brx": {"a.brx", "UP.BRX"} | FOLDERS,
               "FILE.htm": {"r.htm", "s.html"} | FOLDERS}
SESSION_COMMANDS = {"show", "report", "mark", "delete", "move", "link", "remove", "undo"}


def cases(commands):
    """(words after the program name, the last one being completed; the expected offers)."""
    names = [c.name for c in commands]
    yield [""], set(names)
    yield ["se"], {"search"}
    for command in commands:
        yield [command.name, "-"], command.option_names
        for option in command.options:
            if not option.value:
                continue
            name = option.names[-1]
            if option.choices:
                expected = set(option.choices)
            else:
                # A size, a date, a number, patterns: nothing to offer.
                expected = VALUE_KINDS.get(option.value, set())
            yield [command.name, name, ""], expected
        if command.name in SESSION_COMMANDS:
            yield [command.name, ""], SESSIONS
        else:
            yield [command.name, ""], FOLDERS
            yield [command.name, "--hidden", "o"], {"other"}
    # Option values written with "=", arguments after options and their values.
    yield ["search", "--mode=p"], {"picture"}
    yield ["search", "--protect", "sub", "--format", "json", ""], FOLDERS
    yield ["mark", "a.brx", ""], RULES
    yield ["mark", "--folder", "sub", "a.brx", "b"], {"bigger", "bigger-dimension"}
    yield ["move", "--to", "other", "a.brx", "--on-conflict", "s"], {"skip"}


def offers(raw):
    """The offered words, without descriptions, "--option=" prefixes and the
    slash after a folder."""
    words = set()
    for word in raw:
        word = word.split("\t")[0].strip()
        word = re.sub(r"^--[\w-]+=", "", word)
        if word:
            words.add(word.rstrip("/"))
    return words


def bash_completer(script, folder):
    main = "/usr/share/bash-completion/bash_completion"
    if not os.path.isfile(main):
        skip("bash-completion is not installed (Debian package bash-completion)")
    driver = r"""
source "$1" && source "$2" && cd "$3" || exit 1
registration=$(complete -p duplicate-finder-cli) || exit 1
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registration")
COMP_LINE=$4
COMP_POINT=${#COMP_LINE}
shift 4
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMPREPLY=()
"$function" duplicate-finder-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""

    def complete(words):
        line = " ".join([PROGRAM, *words])
        # bash splits words at "=" too (COMP_WORDBREAKS).
        split = [PROGRAM]
        for word in words:
            head, sep, tail = word.partition("=")
            split += [head, "=", tail] if sep else [word]
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c", driver, "bash", main, script,
                                 folder, line, *split],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise SystemExit(f"bash failed on {line!r}: {result.stderr}")
        return result.stdout.splitlines()

    return complete


def fish_completer(script, folder):
    def complete(words):
        line = " ".join([PROGRAM, *words])
        result = subprocess.run(["fish", "--no-config", "-c",
                                 "source $argv[1]; and cd $argv[2]; and complete -C $argv[3]",
                                 script, folder, line],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0 and result.stderr:
            raise SystemExit(f"fish failed on {line!r}: {result.stderr}")
        return result.stdout.splitlines()

    return complete


ZSH_DRIVER = r"""
# Types each line of the file $2 into an interactive zsh in a pseudo
# terminal, asks for the list of choices (list-choices, ^T), then has a
# widget print a mark (^X), and prints what was listed in between, framed by
# "@@ BEGIN" and "@@ END".
zmodload zsh/zpty || exit 1
completions=$1 lines_file=$2 folder=$3
zpty shell "cd ${(q)folder} && TERM=dumb COLUMNS=250 LINES=1000 zsh -f -i"
zpty -w shell "PS1='%% '; fpath=(${(q)completions} \$fpath); autoload -Uz compinit; compinit -u -D; zstyle ':completion:*' verbose no; LISTMAX=0; bindkey '^T' list-choices; mark() { zle -I; print -r -- '@@'MARK }; zle -N mark; bindkey '^X' mark; print 'READY'"

# Reads until the output (without escape sequences) matches the pattern $1.
read_until() {
  local chunk
  local -F seconds=0
  REPLY=
  local raw=
  while [[ $REPLY != $~1 ]]; do
    if zpty -r -t shell chunk; then
      raw+=$chunk
      REPLY=${${${raw//$'\e'\[[0-9;?]#[a-zA-Z]/}//$'\r'/}//$'\a'/}
    else
      sleep 0.05
      (( (seconds += 0.05) > 20 )) && { print -u2 "zsh did not answer; it said: $REPLY"; exit 1 }
    fi
  done
}

read_until "*"$'\n'"READY"$'\n'"*"
for line in "${(@f)$(<$lines_file)}"; do
  zpty -w -n shell "$line"$'\x14\x18'
  read_until "*@@MARK*"
  print -r -- "@@ BEGIN"
  # The typed line, the list, the line again under a new prompt, the mark.
  print -r -- "${${${REPLY#*${line}}%@@MARK*}%$'\n'% *}"
  print -r -- "@@ END"
  zpty -w -n shell $'\x15'
  zpty -w shell "print @@''DONE"
  read_until "*"$'\n'"@@DONE"$'\n'"*"
done
zpty -d shell
"""


def zsh_completer(script, folder):
    completions = tempfile.mkdtemp(dir=folder + "/..")
    shutil.copy(script, os.path.join(completions, "_" + PROGRAM))

    def complete_all(lines):
        lines_file = os.path.join(completions, "lines")
        with open(lines_file, "w") as f:
            f.write("\n".join(lines) + "\n")
        result = subprocess.run(["zsh", "-f", "-c", ZSH_DRIVER, "zsh", completions, lines_file, folder],
                                capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise SystemExit(f"zsh failed: {result.stderr}")
        listed = re.findall(r"^@@ BEGIN\n(.*?)^@@ END$", result.stdout, re.S | re.M)
        if len(listed) != len(lines):
            raise SystemExit(f"zsh listed {len(listed)} of {len(lines)} lines:\n{result.stdout}")
        return [block.split() for block in listed]

    return complete_all


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(cli_help.SKIP)


def main(shell, cli, script):
    if not shutil.which(shell):
        skip(f"{shell} is not installed")
    commands = cli_help.commands(cli)
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "files")
        for name in FOLDERS:
            os.makedirs(os.path.join(folder, name))
        for name in FILES:
            open(os.path.join(folder, name), "w").close()
        script = os.path.abspath(script)
        all_cases = list(cases(commands))
        if shell == "zsh":
            listed = zsh_completer(script, folder)(
                [" ".join([PROGRAM, *words]) for words, _ in all_cases])
        else:
            complete = {"bash": bash_completer, "fish": fish_completer}[shell](script, folder)
            listed = [complete(words) for words, _ in all_cases]
        failures = []
        for (words, expected), raw in zip(all_cases, listed):
            got = offers(raw)
            if words == [""]:
                # Besides the commands, "help" and the program's own options may be offered.
                got -= {"help", "--help", "-h", "--version"}
            if got != expected:
                failures.append(f"{PROGRAM} {' '.join(words)}<Tab>\n"
                                f"    missing: {sorted(expected - got)}\n    unexpected: {sorted(got - expected)}")
    if failures:
        print(f"{shell} completion ({script}) differs from the program:", *failures, sep="\n  ")
        return 1
    print(f"{shell} completion: {len(all_cases)} cases as the program's help says")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
