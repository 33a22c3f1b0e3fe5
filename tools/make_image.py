#!/usr/bin/env python3
"""Writes a plain (neither encrypted nor compressed) executable container around an
entry routine, for tests and for the demonstration data folder.

usage: make_image.py OUTPUT --entry ADDRESS [--title-id ID] [--base ADDRESS]
                     [--payload-size BYTES] [--no-base] [--encrypted] [--compressed]
       make_image.py OUTPUT --entry-routine QUALIFIED::NAME --function-table TABLE.cpp [...]

The entry may be given as an address or as the qualified name of a registered routine,
whose address is read from a generated function table. The security information
declares the image data's size (--payload-size), so a file cut short is refused.
--encrypted and --compressed write the format information of forms the runtime
refuses (for tests).
"""
import argparse
import os
import re
import struct
import sys

MAGIC = b"XEX2"
KEY_ENTRY_POINT = 0x00010100
KEY_IMAGE_BASE = 0x00010201
KEY_FILE_FORMAT = 0x000003FF
KEY_EXECUTION_INFO = 0x00040006
DEFAULT_BASE = 0x82000000


def routine_address(table_path, qualified):
    pattern = re.compile(r"\{0x([0-9A-Fa-f]{8}), &::(\S+?)::GuestRoutine_(\w+)\}")
    namespace, _, name = qualified.rpartition("::")
    with open(table_path, encoding="utf-8") as fh:
        for line in fh:
            m = pattern.search(line)
            if m and m.group(3) == name and (not namespace or m.group(2) == namespace):
                return int(m.group(1), 16)
    sys.exit(f"{qualified} is not in {table_path}")


def build(entry, title_id, base, payload_size, encrypted, compressed):
    headers = [(KEY_ENTRY_POINT, entry)]
    if base is not None:
        headers.append((KEY_IMAGE_BASE, base))
    # Offsets of the data blocks that follow the header table.
    table_end = 24 + 8 * 4
    format_offset = table_end
    format_block = struct.pack(">IHH", 8, 1 if encrypted else 0, 1 if compressed else 0)
    exec_offset = format_offset + len(format_block)
    exec_block = struct.pack(">IIII", 0, 0, 0, title_id) + bytes(8)
    # The security information: its own size, then the size of the image data.
    security_offset = exec_offset + len(exec_block)
    security_block = struct.pack(">II", 8, payload_size)
    headers.append((KEY_FILE_FORMAT, format_offset))
    headers.append((KEY_EXECUTION_INFO, exec_offset))
    headers += [(0, 0)] * (4 - len(headers))  # keep the table size fixed
    headers = headers[:4]
    data_offset = security_offset + len(security_block)
    data_offset = (data_offset + 15) & ~15
    out = bytearray()
    out += MAGIC
    out += struct.pack(">IIIII", 0, data_offset, 0, security_offset, len(headers))
    for key, value in headers:
        out += struct.pack(">II", key, value)
    out += format_block
    out += exec_block
    out += security_block
    out += bytes(data_offset - len(out))
    # The image data: a recognisable pattern so a test can find it in guest memory.
    out += bytes((i * 7 + 3) & 0xFF for i in range(payload_size))
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output")
    parser.add_argument("--entry", type=lambda s: int(s, 0))
    parser.add_argument("--entry-routine")
    parser.add_argument("--function-table")
    parser.add_argument("--title-id", type=lambda s: int(s, 0), default=0x5A554B01)
    parser.add_argument("--base", type=lambda s: int(s, 0), default=DEFAULT_BASE)
    parser.add_argument("--no-base", action="store_true", help="leave the image base out (the layout's serves)")
    parser.add_argument("--payload-size", type=int, default=4096)
    parser.add_argument("--encrypted", action="store_true")
    parser.add_argument("--compressed", action="store_true")
    args = parser.parse_args()
    if args.entry_routine:
        if not args.function_table:
            sys.exit("--entry-routine needs --function-table")
        entry = routine_address(args.function_table, args.entry_routine)
    elif args.entry is not None:
        entry = args.entry
    else:
        sys.exit("give --entry or --entry-routine")
    data = build(entry, args.title_id, None if args.no_base else args.base, args.payload_size,
                 args.encrypted, args.compressed)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as fh:
        fh.write(data)
    os.replace(tmp, args.output)


if __name__ == "__main__":
    main()
