#!/usr/bin/env python3
"""peer_tagger: the program's job as a straightforward script would do it.

    bench/peer_tagger.py        (run in the board's root, where ul.log is)

The peer bench/run measures the program against.  It reads the drives from
TAGSMITH_DRIVE_<L> as the program does, tags every new upload's entries in
its directory's file list, marks the log lines and rotates the logs, with
the program's syncs: per upload the new list and its directory before the
old list goes, and the directory after the rename; at the end the
temporary log and the directory before the upload log gives up its name,
the directory after each rename, and the temporary log and the directory
once more between them.  Files go through Python's buffered I/O a line at a
time.  On the boards make_board writes it leaves the files the program
leaves; bench/run checks that it does.  Lines it cannot read as uploads, and
the recovery from an interrupted run, are beyond it.
"""

import os
import sys

TAG_OPENING = b"Uploader: "
LONGEST_DATE = 9


def find(directory, name):
    """The host path of `name` in `directory`: as spelled, else any case."""
    spelled = os.path.join(directory, name)
    if os.path.exists(spelled):
        return spelled
    wanted = name.lower()
    for entry in sorted(os.listdir(directory)):
        if entry.lower() == wanted:
            return os.path.join(directory, entry)
    return spelled


def host_directory(dos_directory):
    """D:\\FILES\\AREA001\\ as a host directory, through the drive table."""
    text = dos_directory.decode("latin-1")
    path = os.environ["TAGSMITH_DRIVE_" + text[0].upper()]
    for part in text[2:].replace("\\", "/").split("/"):
        if part:
            path = find(path, part)
    return path


def parse(line):
    """The uploader's tag, the file name and its DOS directory."""
    marker = line.find(b" UL ")
    paren = line.find(b"(")
    comma = line.find(b",", paren)
    date = line[comma + 2:comma + 2 + LONGEST_DATE]
    tag = TAG_OPENING + line[:marker] + b" on " + date
    path = line[marker + 4:paren - 1]
    separator = max(path.rfind(b"\\"), path.rfind(b"/"))
    return tag, path[separator + 1:], path[:separator + 1]


def names_file(line, name):
    size = len(name)
    return (len(line) >= size and line[:size].upper() == name.upper()
            and (len(line) == size or line[size:size + 1] in (b" ", b"\t")))


def description_of(line, name):
    """What follows the name, its blanks and a download counter."""
    pos = len(name)
    while line[pos:pos + 1] == b" ":
        pos += 1
    closing = {b"[": b"]", b"(": b")", b"<": b">"}.get(line[pos:pos + 1])
    if closing:
        end = pos + 1
        while line[end:end + 1] and line[end:end + 1] in b" 0123456789":
            end += 1
        if line[end:end + 1] == closing:
            if end + 1 == len(line):
                return b""
            if line[end + 1:end + 2] == b" ":
                return line[end + 2:]
    return line[pos:]


def is_one_tag(text):
    on = text.rfind(b" on ")
    return (text.startswith(TAG_OPENING) and on >= len(TAG_OPENING) - 1
            and len(text) - (on + 4) <= LONGEST_DATE)


def holds_tag(description, tag):
    """True when the run of tags heading the description holds `tag`."""
    while description.startswith(TAG_OPENING):
        if description.startswith(tag) and description[len(tag):len(tag) + 1] in (b"", b" "):
            return True
        following = description.find(b" " + TAG_OPENING, len(TAG_OPENING))
        if following < 0 or not is_one_tag(description[:following]):
            return False
        description = description[following + 1:]
    return False


def tagged(line, name, tag):
    description = description_of(line, name)
    if holds_tag(description, tag):
        return line
    padding = 13 - len(name) if len(name) < 13 else 1
    return line[:len(name)] + b" " * padding + b"[   0] " + tag + b" " + description


def lines_of(file):
    """The lines of a binary file without their ends, and the first end."""
    ending = None
    for raw in file:
        line = raw.rstrip(b"\r\n")
        if ending is None:
            ending = raw[len(line):] or b"\r\n"
        yield line.replace(b"\0", b""), ending


def sync_directory(path):
    descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)


def replace_list(tag, name, directory):
    old_list = find(directory, "files.bbs")
    new_list = os.path.join(directory, "filesa.bbs")
    found = False
    with open(old_list, "rb") as source, open(new_list, "wb") as copy:
        for line, ending in lines_of(source):
            if names_file(line, name):
                line = tagged(line, name, tag)
                found = True
            copy.write(line + ending)
        copy.flush()
        os.fsync(copy.fileno())
    sync_directory(directory)
    if not found:
        os.remove(new_list)
        sync_directory(directory)
        return
    os.remove(old_list)
    os.rename(new_list, old_list)
    sync_directory(directory)


def main():
    if os.path.exists("tgs.old"):
        os.remove("tgs.old")
    with open("ul.log", "rb") as log, open("tgs.log", "wb") as temporary:
        for line, ending in lines_of(log):
            if not line.startswith(b"*"):
                tag, name, dos_directory = parse(line)
                replace_list(tag, name, host_directory(dos_directory))
                line = b"*" + line
            temporary.write(line + ending)
        temporary.flush()
        os.fsync(temporary.fileno())
    sync_directory(".")
    os.rename("ul.log", "tgs.old")
    sync_directory(".")
    with open("tgs.log", "rb") as temporary:
        os.fsync(temporary.fileno())
    sync_directory(".")
    os.rename("tgs.log", "ul.log")
    sync_directory(".")
    return 0


if __name__ == "__main__":
    sys.exit(main())
