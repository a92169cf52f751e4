#!/usr/bin/python3
"""The figures the stock program must show for a workbook, worked out in Python.

  /usr/bin/python3 expected_figures.py FILE [--password P]

prints JSON (see README.md). The workbook is read with openpyxl (after msoffcrypto when a
password is given), and every figure is computed here from the rules of the spreadsheet
component and of the stock tables, so that it is a check on the C++ code and not a copy of it.
"""
import argparse
import datetime
import io
import json
import os
import re
import sys

import openpyxl
from openpyxl.utils.datetime import to_excel
from openpyxl.utils.escape import unescape

LAST_ROW = 1048576
SUMMARY_FIXED_LAST_ROW = 120
ITEMS_MARK = "Makhzan_Items"
MOVEMENTS_MARK = "Makhzan_Movements"
EXTRA_PROBES = ("35", "٣٥", "ab", "AB-66", "ab-66", "no-such-code", "<5", "A*", "?", "0.3",
                "TRUE", "")


class ErrorValue:
    """An error value of a cell (#N/A, #DIV/0!, ...)."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return "ErrorValue(%r)" % self.text


# --- values ------------------------------------------------------------------------------

def cell_value(cell, epoch):
    """The cell as the program holds it: None, float, str, bool or ErrorValue."""
    value = cell.value
    if value is None:
        return None
    if cell.data_type == "e":
        return ErrorValue(value)
    if isinstance(value, bool):
        return value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
        return float(to_excel(value, epoch))
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, str):
        return unescape(value)
    raise TypeError("unexpected cell value %r in %s" % (value, cell.coordinate))


# Arabic-Indic and Extended Arabic-Indic digits read as 0-9, the Arabic decimal separator as ".".
_DIGITS = {0x0660 + i: ord("0") + i for i in range(10)}
_DIGITS.update({0x06F0 + i: ord("0") + i for i in range(10)})
_DIGITS[0x066B] = ord(".")
_PLAIN_DECIMAL = re.compile(r"[ \t]*([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?[ \t]*\Z")


def _decimal_parts(text):
    """(sign, integer digits, fraction digits, exponent) of a plain decimal text, else None."""
    match = _PLAIN_DECIMAL.match(text.translate(_DIGITS))
    if not match:
        return None
    sign, whole, fraction, exponent = match.groups()
    fraction = fraction or ""
    if not whole and not fraction:
        return None  # no digit at all: "", ".", "+", "e5"
    return sign, whole, fraction, exponent or "0"


def reads_as_number(text):
    """The number a text reads as under the code-matching rule, or None."""
    parts = _decimal_parts(text)
    if parts is None:
        return None
    sign, whole, fraction, exponent = parts
    return float("%s%s.%se%s" % (sign, whole or "0", fraction or "0", exponent))


def typed_input(text):
    """The value a text becomes when it is written to a cell as typed input."""
    if text == "":
        return None
    parts = _decimal_parts(text)
    if parts is None:
        return text
    sign, whole, fraction, exponent = parts
    significant = (whole + fraction).lstrip("0").rstrip("0")
    number = reads_as_number(text)
    if len(significant) > 15 or number in (float("inf"), float("-inf")):
        return text
    if number == 0 and significant:
        return text  # underflow: the digits are lost
    return number


def number_text(x):
    """Default conversion of a number: at most 15 significant digits, General-like."""
    if x == 0:
        return "0"
    mantissa, exponent = ("%.14e" % abs(x)).split("e")
    exponent = int(exponent)  # of the value rounded to 15 digits
    digits = mantissa.replace(".", "").rstrip("0")
    if -5 <= exponent < 15:
        if exponent >= 0:
            whole, fraction = digits[:exponent + 1], digits[exponent + 1:]
            text = whole.ljust(exponent + 1, "0") + ("." + fraction if fraction else "")
        else:
            text = "0." + "0" * (-exponent - 1) + digits
    else:
        text = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        text += "E%s%02d" % ("+" if exponent >= 0 else "-", abs(exponent))
    return ("-" if x < 0 else "") + text


def default_text(value):
    """Default conversion to text; None for an error value, which cannot be converted."""
    if value is None:
        return ""
    if isinstance(value, ErrorValue):
        return None
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, float):
        return number_text(value)
    return value


# --- code matching -----------------------------------------------------------------------

def fold(text):
    """Simple (one character to one character) Unicode case folding, as spreadsheet programs
    compare texts without regard to case: "Straße" and "STRASSE" stay different."""
    out = []
    for c in text:
        folded = c.casefold()
        if len(folded) != 1:
            folded = c.lower() if len(c.lower()) == 1 else c
        out.append(folded)
    return "".join(out)


class CodeIndex:
    """Rows of one column, indexed so that the rows matching a code are found at once."""

    def __init__(self, codes):
        """codes: {row: value}."""
        self.numbers, self.number_texts, self.texts, self.booleans = {}, {}, {}, {}
        for row in sorted(codes):
            value = codes[row]
            if isinstance(value, bool):
                self.booleans.setdefault(value, []).append(row)
            elif isinstance(value, float):
                self.numbers.setdefault(value, []).append(row)
            elif isinstance(value, str):
                self.texts.setdefault(fold(value), []).append(row)
                number = reads_as_number(value)
                if number is not None:
                    self.number_texts.setdefault(number, []).append(row)

    def rows(self, code):
        """The rows, in order, whose value matches code."""
        if code is None or isinstance(code, ErrorValue):
            return []
        if isinstance(code, bool):
            return self.booleans.get(code, [])
        if isinstance(code, float):
            found = self.numbers.get(code, []) + self.number_texts.get(code, [])
        else:
            found = list(self.texts.get(fold(code), []))
            number = reads_as_number(code)
            if number is not None:
                found += self.numbers.get(number, [])
        return sorted(set(found))


# --- the workbook ------------------------------------------------------------------------

def load(path, password=None):
    if password is None:
        source = path
    else:
        import msoffcrypto
        with open(path, "rb") as f:
            office = msoffcrypto.OfficeFile(f)
            office.load_key(password=password)
            source = io.BytesIO()
            office.decrypt(source)
        source.seek(0)
    book = openpyxl.load_workbook(source, data_only=True)
    if hasattr(source, "seek"):
        source.seek(0)
    formulas = openpyxl.load_workbook(source)
    # LibreOffice caches a formula's number to 15 significant digits (=1/3 as 0.333333333333333);
    # the program computes it in full. Arithmetic of constants is computed here the same way.
    # Only the cells the file holds: iter_rows() would make every cell up to the last row.
    for ws in formulas.worksheets:
        for cell in list(ws._cells.values()):
            if cell.data_type == "f":
                value = constant_arithmetic(cell.value)
                if value is not None:
                    book[ws.title][cell.coordinate].value = value
    return book


def constant_arithmetic(formula):
    """The value of a formula of numbers, + - * / and parentheses, in doubles; else None."""
    import ast
    if not isinstance(formula, str) or not formula.startswith("="):
        return None
    try:
        tree = ast.parse(formula[1:], mode="eval")
    except SyntaxError:
        return None
    ops = {ast.Add: lambda a, b: a + b, ast.Sub: lambda a, b: a - b,
           ast.Mult: lambda a, b: a * b, ast.Div: lambda a, b: a / b}

    def value(node):
        if isinstance(node, ast.Constant) and type(node.value) in (int, float):
            return float(node.value)
        if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
            return -value(node.operand)
        if isinstance(node, ast.BinOp) and type(node.op) in ops:
            return ops[type(node.op)](value(node.left), value(node.right))
        raise ValueError(formula)

    try:
        return value(tree.body)
    except (ValueError, ZeroDivisionError):
        return None


def mark_sheet_name(ref):
    """The sheet named by a mark's reference ('Sheet name'!$B:$F or Sheet!$B:$F), or None."""
    if ref.startswith("'"):
        i, name = 1, []
        while i < len(ref):
            if ref[i] == "'":
                if ref[i + 1:i + 2] == "'":
                    name.append("'")
                    i += 2
                    continue
                break
            name.append(ref[i])
            i += 1
        rest = ref[i + 1:]
        name = "".join(name)
    else:
        name, _, rest = ref.partition("!")
        rest = "!" + rest if _ else ""
    if not rest.startswith("!") or "#REF!" in rest or not name:
        return None
    return name


def tables(book):
    """(items sheet, movements sheet, how they were found, the marks' texts)."""
    marks = {}
    for name in book.defined_names.definedName:
        if name.localSheetId is None and name.name.casefold() in (ITEMS_MARK.casefold(),
                                                                  MOVEMENTS_MARK.casefold()):
            key = ITEMS_MARK if name.name.casefold() == ITEMS_MARK.casefold() else MOVEMENTS_MARK
            marks.setdefault(key, name.attr_text)
    found = []
    for key in (ITEMS_MARK, MOVEMENTS_MARK):
        sheet_name = mark_sheet_name(marks[key]) if key in marks else None
        sheet = None
        if sheet_name is not None:
            for ws in book.worksheets:
                if ws.title.casefold() == sheet_name.casefold():
                    sheet = ws
                    break
        found.append(sheet)
    if found[0] is not None and found[1] is not None and found[0] is not found[1]:
        return found[0], found[1], "marks", marks
    return book.worksheets[0], book.worksheets[1], "position", marks


def column(ws, col, epoch, first_row=2):
    """{row: value} of the non-empty cells of a column from first_row down."""
    values = {}
    for (row, c), cell in ws._cells.items():
        if c == col and first_row <= row <= LAST_ROW:
            value = cell_value(cell, epoch)
            if value is not None:
                values[row] = value
    return values


def sums(rows, quantities):
    """Sum of the numbers among quantities at rows, in row order; (sum or None, first error)."""
    total, error = 0.0, None
    for row in rows:
        value = quantities.get(row)
        if isinstance(value, ErrorValue):
            if error is None:
                error = value.text
        elif isinstance(value, float) and not isinstance(value, bool):
            total += value
    return (None if error else total), error


def figures(rows, incoming, outgoing):
    inc, inc_error = sums(rows, incoming)
    out, out_error = sums(rows, outgoing)
    return {"incoming": inc, "outgoing": out,
            "balance": inc - out if inc is not None and out is not None else None,
            "incoming_error": inc_error, "outgoing_error": out_error,
            "error": bool(inc_error or out_error)}


def json_value(value):
    if isinstance(value, ErrorValue):
        return {"error": value.text}
    return value


def expected(path, password=None):
    book = load(path, password)
    epoch = book.epoch
    items, movements, found_by, marks = tables(book)

    header = []
    for row in range(1, 7):
        cell = items._cells.get((row, 1))
        header.append(default_text(cell_value(cell, epoch)) if cell is not None else "")

    item_codes = column(items, 2, epoch)
    item_names = column(items, 3, epoch)
    movement_codes = column(movements, 2, epoch)
    incoming = column(movements, 4, epoch)
    outgoing = column(movements, 5, epoch)
    item_index = CodeIndex(item_codes)
    movement_index = CodeIndex(movement_codes)

    # The code box lists items B2 down to the last non-empty cell of column B.
    last = max(item_codes) if item_codes else 1
    entries = []
    listed = []
    for row in sorted(item_codes):
        text = default_text(item_codes[row])
        if text is None:
            entries.append({"row": row, "error": item_codes[row].text})
        else:
            entries.append({"row": row, "text": text})
            listed.append(text)
    if len(item_codes) < last - 1:
        listed.append("")  # some rows in the list are empty

    probes = []
    seen = set()
    for text in listed + list(EXTRA_PROBES):
        if text in seen:
            continue
        seen.add(text)
        code = typed_input(text)
        probe = {"code": text, "listed": text in listed, "value": json_value(code)}
        probe.update(figures(movement_index.rows(code), incoming, outgoing))
        probe["balance_error"] = probe.pop("error")
        name_rows = item_index.rows(code)
        probe["name"], probe["name_error"] = None, False
        if name_rows:
            name = default_text(item_names.get(name_rows[0]))
            probe["name"] = name
            probe["name_error"] = name is None
            probe["name_row"] = name_rows[0]
        probes.append(probe)

    summary = []
    rows = sorted(set(range(2, SUMMARY_FIXED_LAST_ROW + 1)) | set(item_codes))
    for row in rows:
        code = item_codes.get(row)
        entry = {"row": row, "value": json_value(code)}
        entry.update(figures(movement_index.rows(code), incoming, outgoing))
        summary.append(entry)

    return {"file": os.path.basename(path),
            "items_sheet": items.title, "movements_sheet": movements.title,
            "found_by": found_by, "marks": marks,
            "header": header,
            "code_box": {"last_row": last, "entries": entries},
            "probes": probes,
            "summary": summary}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--password")
    args = parser.parse_args()
    json.dump(expected(args.file, args.password), sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
