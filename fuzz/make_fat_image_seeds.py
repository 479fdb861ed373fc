#!/usr/bin/env python3
"""Writes the seed images of fat_image_fuzzer into corpus/fat_image_fuzzer:
a FAT12 disk of 6 KiB with every kind of root entry (a file, a fragmented
one, a deleted one, a long name, the volume label, a folder), the same with
a chain that loops, a DOS 1.x disk of 160 KiB told by its media byte alone,
and the openings of the two image formats that are not raw. Run it again
after changing it; the files it writes are checked in."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fat_image_fuzzer")


def fat12(entries):
    table = bytearray((len(entries) * 3 + 1) // 2 + 1)
    for n, value in enumerate(entries):
        at = n + n // 2
        if n % 2 == 0:
            table[at] = value & 0xFF
            table[at + 1] = (table[at + 1] & 0xF0) | value >> 8
        else:
            table[at] = (table[at] & 0x0F) | (value & 0x0F) << 4
            table[at + 1] = value >> 4
    return bytes(table)


def entry(name, attributes, first, size):
    return name.encode("latin-1") + bytes([attributes]) + bytes(14) + struct.pack("<HI", first, size)


def small_disk(loop):
    sectors = 12  # boot, 2 FATs of 1 sector, 1 root sector, 8 clusters
    image = bytearray(512 * sectors)
    image[0:36] = (b"\xEB\x3C\x90SEEDDISK" + struct.pack("<HBHBHHBHHHII", 512, 1, 1, 2, 16, sectors, 0xF8, 1, 9, 2, 0, 0))
    image[510:512] = b"\x55\xAA"
    chain = [0xFF8, 0xFFF, 3, 0xFFF, 6, 0, 4 if loop else 0xFFF, 0, 0, 0]
    for fat in (512, 1024):
        table = fat12(chain)
        image[fat:fat + len(table)] = table
    root = (b"".join([
        entry("SEED DISK  ", 0x08, 0, 0),
        entry("README  TXT", 0x20, 2, 600),
        b"\x41l\x00o\x00n\x00g\x00n\x00\x0f\x00\x00a\x00m\x00e\x00.\x00t\x00x\x00\x00\x00t\x00\x00\x00",
        entry("LONGNA~1TXT", 0x20, 0, 0),
        entry("\xe5ONE    TXT", 0x20, 0, 0),
        entry("DATA       ", 0x10, 0, 0),
        entry("FRAGMENTBIN", 0x20, 4, 3000 if loop else 1000),
    ]))
    assert len(root) == 7 * 32
    image[1536:1536 + len(root)] = root
    for i in range(8 * 512):
        image[2048 + i] = (i * 7) & 0xFF
    return bytes(image)


def dos1_disk():
    image = bytearray(160 * 1024)
    image[0:3] = b"\xEB\xFE\x90"
    for fat in (512, 1024):
        table = fat12([0xFFE, 0xFFF, 0xFFF])
        image[fat:fat + len(table)] = table
    image[1536:1568] = entry("COMMAND COM", 0x20, 2, 100)
    return bytes(image)


def write(name, content):
    with open(os.path.join(here, name), "wb") as f:
        f.write(content)


os.makedirs(here, exist_ok=True)
write("small_disk", small_disk(loop=False))
write("looping_chain", small_disk(loop=True))
write("dos1_160k", dos1_disk())
write("teledisk", b"TD\x00\x15" + bytes(60))
write("imagedisk", b"IMD 1.18: 01/01/1990 00:00:00\r\n\x1a" + bytes(32))
