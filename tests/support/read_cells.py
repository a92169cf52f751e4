#!/usr/bin/python3
"""Reads cells of an encrypted stock workbook the way another program would: msoffcrypto-tool
decrypts it, openpyxl loads it. Prints one JSON object: for each "SHEET:ADDRESS" asked (sheet
counted from 1) the cell's type and value; a text is given as UTF-16 code units, so that lone
surrogates and control characters come through untouched, both as openpyxl returns it and
after openpyxl's own _xHHHH_ decoding.

usage: read_cells.py FILE PASSWORD SHEET:ADDRESS...
"""
import io
import json
import sys

import msoffcrypto
import openpyxl
from openpyxl.utils.escape import unescape


def units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]


def main():
    path, password, cells = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(path, "rb") as handle:
        office = msoffcrypto.OfficeFile(handle)
        office.load_key(password=password)
        plain = io.BytesIO()
        office.decrypt(plain)
    book = openpyxl.load_workbook(plain)
    out = {}
    for cell in cells:
        sheet, address = cell.split(":")
        value = book.worksheets[int(sheet) - 1][address].value
        if value is None:
            out[cell] = {"type": "empty"}
        elif isinstance(value, str):
            out[cell] = {"type": "text", "units": units(value), "decoded": units(unescape(value))}
        elif isinstance(value, bool):
            out[cell] = {"type": "boolean", "value": value}
        elif isinstance(value, (int, float)):
            out[cell] = {"type": "number", "value": value}
        else:
            out[cell] = {"type": type(value).__name__}
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
