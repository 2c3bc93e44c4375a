#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Makes a program's man page from its own --help and a hand-written template.

The page's SYNOPSIS, DESCRIPTION, COMMANDS, OPTIONS, INPUT SCRIPT and EXIT STATUS come from
what `PROGRAM --help` prints, so that the page and the help cannot tell different stories; the
template holds the rest (NAME, EXAMPLES, FILES, SEE ALSO) and the line @HELP@ where those
sections go. @VERSION@ in the template becomes --version.

The help is read as the programs here write it: a "usage: NAME ..." line, paragraphs of text
separated by blank lines, and lists indented by two spaces, each entry "  TERM   text" with
its further lines under its text. A paragraph that starts with "Input script" or "Exit status"
makes that section; a list of options under a heading line ("The machine:") makes a part of
OPTIONS. With --commands, each entry of the list under a line naming "Commands" is a command
whose own `PROGRAM COMMAND --help` becomes a part of COMMANDS.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

MARKER = "@HELP@"
# Sections led by a paragraph's first words, in the order the page has them.
LED_SECTIONS = {"Input script": "INPUT SCRIPT", "Exit status": "EXIT STATUS"}
SECTION_ORDER = ["SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "INPUT SCRIPT", "EXIT STATUS"]
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z0-9][A-Za-z0-9-]*)")
# A file name with hyphens, as kivmenu-NNN.png: it must not break at them.
HYPHENATED_FILE = re.compile(r"(?<![\w-])([A-Za-z0-9_]+(?:-[A-Za-z0-9_]+)+\.[a-z]{2,4})(?![\w-])")
# FILE, DIR, N, FILE.pcx...: what the user puts in its place.
METAVARIABLE = re.compile(r"^([\[|]*)([A-Z][A-Z0-9]*(?:\.[a-z0-9]+)?(?:\.\.\.)?)([\]|]*)$")
STATUS_ITEM = re.compile(r"^(\d+(?: \+ [A-Z])?) (.*)$", re.S)


class PageError(Exception):
    pass


# ---- roff ----


def escape(text):
    """Text as roff shows it literally: backslashes, characters beyond ASCII, options (in
    bold) and file names, with hyphens that neither break nor hyphenate."""
    out = []
    last = 0
    for match in OPTION.finditer(text):
        out.append(unbroken_files(text[last : match.start()]))
        out.append(option(match.group(1)))
        last = match.end()
    out.append(unbroken_files(text[last:]))
    return "".join(out)


def unbroken_files(text):
    out = []
    last = 0
    for match in HYPHENATED_FILE.finditer(text):
        out.append(plain(text[last : match.start()]))
        out.append("\\%" + plain(match.group(1)).replace("-", "\\-"))
        last = match.end()
    out.append(plain(text[last:]))
    return "".join(out)


def plain(text):
    text = text.replace("\\", "\\e")
    return "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in text)


def option(flag):
    return "\\%\\fB" + flag.replace("-", "\\-") + "\\fR"


def term(text):
    """A list entry's term: options bold, metavariables (FILE, DIR, N) italic."""
    words = []
    for word in text.split():
        meta = METAVARIABLE.match(word)
        if meta:
            before, placeholder, after = (plain(part) for part in meta.groups())
            words.append(before + "\\fI" + placeholder + "\\fR" + after)
        else:
            words.append(escape(word))
    return " ".join(words)


def text_line(text):
    """One input line of text: a leading dot or quote would be read as a request."""
    line = escape(text.strip())
    return "\\&" + line if line[:1] in (".", "'") else line


def typed_name(text):
    """A program's or command's name, to be typed as shown."""
    return plain(text).replace("-", "\\-")


def macro_argument(text):
    return '"' + escape(text).replace('"', "\\(dq") + '"'


# ---- reading the help ----


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def blocks_of(help_text):
    """The help's blocks: runs of lines between blank lines."""
    blocks, block = [], []
    for line in help_text.splitlines():
        if line.strip():
            block.append(line.rstrip())
        elif block:
            blocks.append(block)
            block = []
    if block:
        blocks.append(block)
    return blocks


def paragraphs_of(block):
    """A block's paragraphs: text lines with the list that follows them. Text after a list
    starts a new paragraph."""
    paragraphs = []
    for line in block:
        in_list = indent_of(line) > 0
        if not paragraphs or (not in_list and paragraphs[-1]["rows"]):
            paragraphs.append({"text": [], "rows": []})
        paragraphs[-1]["rows" if in_list else "text"].append(line)
    return paragraphs


def entries_of(rows):
    """A list's entries: ("term", TERM, [text lines]) where a row has a term, a gap of two
    spaces or more and its text, further lines under that text; else ("literal", line)."""
    entries = []
    for row in rows:
        gap = re.search(r"\S(\s{2,})\S", row)
        if indent_of(row) == 2 and gap:
            entries.append(("term", row[2 : gap.start(1)], [row[gap.end(1) :]]))
        elif indent_of(row) > 2 and entries and entries[-1][0] == "term":
            entries[-1][2].append(row)
        else:
            entries.append(("literal", row[2:]))
    return entries


def is_option_list(paragraph):
    entries = entries_of(paragraph["rows"])
    return (
        len(paragraph["text"]) == 1
        and paragraph["text"][0].endswith(":")
        and entries
        and all(e[0] == "term" and e[1].startswith("-") for e in entries)
    )


# ---- writing the sections ----


def render_entries(entries):
    lines = []
    literal = False
    for entry in entries:
        if entry[0] == "literal":
            if not literal:
                lines += [".PP", ".RS", ".nf"]
                literal = True
            lines.append(text_line(entry[1]))
            continue
        if literal:
            lines += [".fi", ".RE"]
            literal = False
        lines += [".TP", term(entry[1])] + [text_line(t) for t in entry[2]]
    if literal:
        lines += [".fi", ".RE"]
    return lines


def render_paragraph(paragraph):
    lines = ([".PP"] + [text_line(t) for t in paragraph["text"]]) if paragraph["text"] else []
    return lines + render_entries(entries_of(paragraph["rows"]))


def split_outside_parentheses(text, separator):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += {"(": 1, ")": -1}.get(c, 0)
        if depth == 0 and text.startswith(separator, i):
            parts.append(text[start:i])
            start = i + len(separator)
    return parts + [text[start:]]


def render_exit_status(paragraph):
    """"Exit status: A; 0 when ...; 1 when ..." as a list of the statuses, A before it."""
    text = " ".join(t.strip() for t in paragraph["text"])
    text = re.sub(r"^Exit status:?\s*", "", text)
    separator = "; " if split_outside_parentheses(text, "; ")[1:] else ", "
    items = [i.strip() for i in split_outside_parentheses(text.rstrip("."), separator)]
    statuses = [STATUS_ITEM.match(i) for i in items]
    if sum(1 for s in statuses if s) < 2:
        return render_paragraph(paragraph)
    lines = []
    for item, status in zip(items, statuses):
        if status:
            lines += [".TP", "\\fB" + plain(status.group(1)) + "\\fR", text_line(status.group(2))]
        else:
            lines += [".PP", text_line(item + ".")]
    return lines + render_entries(entries_of(paragraph["rows"]))


def usage_words(usage):
    """The usage line's words after "usage:": the program, and a command's name after it."""
    words = " ".join(usage).split()
    if len(words) < 2 or words[0] != "usage:":
        raise PageError("the help does not start with a usage line")
    return words[1:]


def synopsis(usage):
    """The usage line, "usage: " dropped: the program and its command, then what follows. A
    further line that starts with the program's name is another way to call it, a synopsis of
    its own."""
    program = usage_words(usage)[:1]
    forms = [[]]
    for line in [usage[0].split(None, 1)[1]] + [line.strip() for line in usage[1:]]:
        if forms[-1] and line.split()[:1] == program:
            forms.append([])
        forms[-1].append(line)
    return "\n".join(synopsis_form(" ".join(form).split()) for form in forms)


def synopsis_form(words):
    has_command = len(words) > 1 and re.match(r"^[a-z][a-z0-9-]*$", words[1])
    length = 2 if has_command else 1
    program = '"' + typed_name(" ".join(words[:length])) + '"'
    return ".SY " + program + "\n" + term(" ".join(words[length:])) + "\n.YS"


def usage_lines(block):
    """The usage line and the lines that carry it on, indented further than a list."""
    count = 1
    while count < len(block) and indent_of(block[count]) > 2:
        count += 1
    return block[:count]


def led_section(paragraph):
    first = paragraph["text"][0] if paragraph["text"] else ""
    return next((name for lead, name in LED_SECTIONS.items() if first.startswith(lead)), None)


def listed_commands(paragraph):
    heading = paragraph["text"][-1] if paragraph["text"] else ""
    if "Commands" not in heading or not heading.endswith(":"):
        return []
    return [e[1].split()[0] for e in entries_of(paragraph["rows"]) if e[0] == "term"]


def sections_of(help_text):
    """The page's sections (name: roff lines) from a --help, and the command names its
    "Commands" list holds."""
    blocks = blocks_of(help_text)
    if not blocks:
        raise PageError("the help is empty")
    usage = usage_lines(blocks[0])
    sections = {"SYNOPSIS": [synopsis(usage)]}
    commands = []
    for block in [blocks[0][len(usage) :]] + blocks[1:]:
        section = "DESCRIPTION"  # until a paragraph leads into another
        for paragraph in paragraphs_of(block):
            lead = led_section(paragraph)
            section = lead or section
            commands += listed_commands(paragraph)
            if is_option_list(paragraph):
                heading = ".SS " + macro_argument(paragraph["text"][0].rstrip(":"))
                lines = [heading] + render_entries(entries_of(paragraph["rows"]))
                sections.setdefault("OPTIONS", []).extend(lines)
            else:
                render = render_exit_status if lead == "EXIT STATUS" else render_paragraph
                sections.setdefault(section, []).extend(render(paragraph))
    return sections, commands


def command_section(help_text):
    """A command's own --help as a part of COMMANDS, headed by its name."""
    sections, _ = sections_of(help_text)
    words = usage_words(usage_lines(blocks_of(help_text)[0]))
    lines = [".SS " + typed_name(words[1] if len(words) > 1 else words[0])]
    for section in SECTION_ORDER:
        lines += sections.get(section, [])
    return lines


def page_sections(help_of, with_commands):
    """The sections the template's marker stands for; help_of(ARGS) is `PROGRAM ARGS --help`."""
    sections, commands = sections_of(help_of([]))
    if with_commands and not commands:
        raise PageError("--commands, but the help lists no commands")
    for command in commands if with_commands else []:
        sections.setdefault("COMMANDS", []).extend(command_section(help_of([command])))
    lines = []
    for section in SECTION_ORDER:
        if section in sections:
            lines += [".SH " + macro_argument(section)] + sections[section]
    return lines


def run_help(program, args, replacements):
    command = [program] + args + ["--help"]
    result = subprocess.run(command, capture_output=True, text=True, errors="replace")
    if result.returncode != 0 or not result.stdout.strip():
        raise PageError(
            "%s failed (status %d): %s"
            % (" ".join(command), result.returncode, result.stderr.strip())
        )
    text = result.stdout
    for old, new in replacements:
        text = text.replace(old, new)
    return text


# ---- the page ----


def make_page(template, generated, version):
    if template.count("\n" + MARKER + "\n") != 1:
        raise PageError("the template needs the line %s exactly once" % MARKER)
    page = template.replace("\n" + MARKER + "\n", "\n" + "\n".join(generated) + "\n")
    return page.replace("@VERSION@", version)


def write_replacing(path, text):
    """Writes `path` whole or not at all: beside it first, then renamed over it."""
    folder = os.path.dirname(os.path.abspath(path))
    try:
        fd, temporary = tempfile.mkstemp(dir=folder, prefix=".make_man.")
    except OSError as error:
        raise PageError("cannot write %s: %s" % (path, error.strerror))
    try:
        with os.fdopen(fd, "w", encoding="ascii") as out:
            out.write(text)
        os.replace(temporary, path)
    except BaseException as error:
        os.unlink(temporary)
        if isinstance(error, OSError):
            raise PageError("cannot write %s: %s" % (path, error.strerror))
        raise


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("--program", required=True, help="the program whose --help is read")
    parser.add_argument(
        "--template", required=True, help="the hand-written part, with a line @HELP@"
    )
    parser.add_argument("--output", required=True, help="the man page to write")
    parser.add_argument("--version", default="", help="the text that replaces @VERSION@")
    parser.add_argument(
        "--commands", action="store_true", help="add each listed command's own --help"
    )
    parser.add_argument(
        "--replace",
        nargs=2,
        action="append",
        default=[],
        metavar=("OLD", "NEW"),
        help="in the help, replace OLD with NEW (a path of the build with the installed one)",
    )
    args = parser.parse_args()
    try:
        with open(args.template, encoding="ascii") as f:
            template = f.read()
        help_of = lambda command: run_help(args.program, command, args.replace)
        generated = page_sections(help_of, args.commands)
        write_replacing(args.output, make_page(template, generated, args.version))
    except (OSError, UnicodeError, PageError) as error:
        print("make_man.py: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
