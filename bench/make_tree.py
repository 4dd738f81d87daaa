#!/usr/bin/env python3
"""Builds the tree the walk benchmark reads: about 300,000 files in 30,000
folders, the same tree on every run (fixed seed).

    bench/make_tree.py [DEST] [--folders N] [--files N] [--seed S]

DEST defaults to /tmp/marrowby-bench-tree and must not exist yet. Every file
is sparse (ftruncate), so the tree costs inodes, not data blocks, whatever its
apparent size. About 5 % of the names are hidden. A few hundred symbolic links
point at files, at folders and at nothing; links to folders only ever point
into a part of the tree that holds no links, so a walker that follows links
to folders (as wxDir does) still finishes. Remove the tree with rm -rf.
"""

import argparse
import os
import random
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dest", nargs="?", default="/tmp/marrowby-bench-tree")
    parser.add_argument("--folders", type=int, default=30000)
    parser.add_argument("--files", type=int, default=300000)
    parser.add_argument("--seed", type=int, default=80812)
    args = parser.parse_args()

    if os.path.lexists(args.dest):
        sys.exit(f"{args.dest} exists already; remove it or choose another place")
    rng = random.Random(args.seed)

    def name(stem, i):
        return ("." if rng.random() < 0.05 else "") + f"{stem}{i:06d}"

    # Folders: each new one goes under a random earlier one, often under one
    # of the most recent, so depths range from 1 to a few dozen.
    os.mkdir(args.dest)
    folders = [args.dest]
    for i in range(1, args.folders):
        if rng.random() < 0.35:
            parent = folders[-1 - int(rng.random() * min(40, len(folders)))]
        else:
            parent = folders[rng.randrange(len(folders))]
        path = os.path.join(parent, name("dir", i))
        os.mkdir(path)
        folders.append(path)

    # The last folders made have no sub-folders made after them, so nothing
    # made later lies beneath them: they take no links and are the only
    # targets of links to folders.
    link_free = folders[-1000:]
    linkable = folders[:-1000]

    # Files: sizes spread over six orders of magnitude, some empty.
    files = []
    for i in range(args.files):
        folder = folders[rng.randrange(len(folders))]
        r = rng.random()
        if r < 0.05:
            size = 0
        elif r < 0.999:
            size = int(10 ** rng.uniform(1, 7))
        else:
            size = int(10 ** rng.uniform(8, 10))  # up to 10 GB, still sparse
        path = os.path.join(folder, name("file", i))
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.ftruncate(fd, size)
        os.close(fd)
        files.append(path)

    links = 0
    for i in range(300):
        folder = linkable[rng.randrange(len(linkable))]
        kind = rng.random()
        if kind < 0.5:
            target = os.path.relpath(files[rng.randrange(len(files))], folder)
        elif kind < 0.8:
            target = link_free[rng.randrange(len(link_free))]
        else:
            target = f"missing{i}"
        os.symlink(target, os.path.join(folder, name("link", i)))
        links += 1

    print(f"{args.dest}: {len(folders)} folders, {len(files)} files, {links} links")


if __name__ == "__main__":
    main()
