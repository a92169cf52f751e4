#!/usr/bin/python3
"""Makes the same stock workbook in the forms other programs write, from one that
make-sample-workbook wrote (encrypted, shared strings, cell references mostly left out):

  libreoffice  LibreOffice's own save of it: shared strings, a style on every cell,
               encrypted by LibreOffice itself (standard encryption, AES-128).
  inline       inline strings with every non-ASCII character as a numeric character
               reference, an escaped ampersand in a few names, a reference on every cell and
               a type on some numbers; encrypted with make-sample-workbook --encrypt.
  realistic    the movements as shops type them, written by openpyxl: dates as texts in
               several forms, codes of mixed kinds ("A-48", numbers typed as text, numbers),
               names as inline strings, a few empty cells and stray columns.
  realistic-libreoffice
               the realistic form saved again by LibreOffice (shared strings, styles).
  shop         the workbook as openpyxl writes a kept shop book: real dates in a date format,
               every movement cell styled (fonts, borders, number formats).

Usage: make_forms.py BIN_DIR OWN.dat [--forms=libreoffice,inline,...] [--verify]
writes OWN-FORM.dat beside OWN.dat for each form. Every form is opened with makhzan-tool
check, which has to report the rows of the own form; --verify also compares makhzan-tool
export of every worksheet with the own form's (the forms that keep the cells' values) and
counts the rows openpyxl reads (slow for big files). The password: MAKHZAN_PASSWORD, else the program's default.
Run with /usr/bin/python3 (uno, msoffcrypto)."""

import datetime
import html
import io
import os
import re
import subprocess
import sys
import tempfile
import zipfile

import msoffcrypto

DEFAULT_PASSWORD = "58402638514"


def password():
    return os.environ.get("MAKHZAN_PASSWORD", DEFAULT_PASSWORD)

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def decrypt(path, pw):
    with open(path, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=pw)
        out = io.BytesIO()
        office.decrypt(out)
    return out.getvalue()


# --- reading the own form: a streaming-enough parse of what our writer writes ---------------

ROW_RE = re.compile(r'<row\b([^>]*)>(.*?)</row>', re.S)
CELL_RE = re.compile(r'<c\b([^>]*?)(?:/>|>(.*?)</c>)', re.S)
ATTR_RE = re.compile(r'\b(r|t)="([^"]*)"')
V_RE = re.compile(r'<v>(.*?)</v>', re.S)
T_RE = re.compile(r'<t\b[^>]*>(.*?)</t>', re.S)
REF_RE = re.compile(r'([A-Z]+)(\d+)')


def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def column_letters(n):
    s = ""
    while n:
        n, rem = divmod(n - 1, 26)
        s = chr(65 + rem) + s
    return s


def shared_strings(xml):
    return [html.unescape("".join(T_RE.findall(si)))
            for si in re.findall(r'<si>(.*?)</si>', xml, re.S)]


def read_cells(xml, strings):
    """Yields (row, [(column, kind, value)]) with kind "n" (the number's text as written)
    or "s" (the text)."""
    row_number = 0
    for row_attrs, body in ROW_RE.findall(xml):
        m = re.search(r'\br="(\d+)"', row_attrs)
        row_number = int(m.group(1)) if m else row_number + 1
        cells, column = [], 0
        for attrs, inner in CELL_RE.findall(body):
            a = dict(ATTR_RE.findall(attrs))
            column = column_number(REF_RE.match(a["r"]).group(1)) if "r" in a else column + 1
            t = a.get("t", "n")
            if t == "s":
                cells.append((column, "s", strings[int(V_RE.search(inner).group(1))]))
            elif t == "inlineStr":
                cells.append((column, "s", html.unescape("".join(T_RE.findall(inner)))))
            elif t in ("str", "e", "b"):
                raise ValueError("cell type %s is not made by make-sample-workbook" % t)
            else:
                v = V_RE.search(inner or "")
                if v:
                    cells.append((column, "n", v.group(1)))
        yield row_number, cells


# --- the inline form ------------------------------------------------------------------------

def escaped(text, cache={}):
    # Only ASCII goes out as it is: the point of this form is character references.
    out = cache.get(text)
    if out is None:
        out = (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
               .replace('"', "&quot;").encode("ascii", "xmlcharrefreplace").decode("ascii"))
        cache[text] = out
    return out


def inline_sheet(out, rows):
    out.write(('%s<worksheet xmlns="%s" xmlns:r="%s"><sheetViews><sheetView rightToLeft="1" '
               'workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/>'
               '<sheetData>' % (XML_DECL, MAIN_NS, REL_NS)).encode())
    chunk = []
    for row, cells in rows:
        parts = ['<row r="%d">' % row]
        for column, kind, value in cells:
            ref = column_letters(column) + str(row)
            if kind == "s":
                parts.append('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>'
                             % (ref, escaped(value)))
            elif row % 3 == 0:  # some numbers say their type, most leave it to the default
                parts.append('<c r="%s" t="n"><v>%s</v></c>' % (ref, value))
            else:
                parts.append('<c r="%s"><v>%s</v></c>' % (ref, value))
        parts.append("</row>")
        chunk.append("".join(parts))
        if len(chunk) >= 4096:
            out.write("".join(chunk).encode("ascii"))
            chunk.clear()
    out.write("".join(chunk).encode("ascii"))
    out.write(b"</sheetData></worksheet>")


def own_parts(own_zip):
    """The own form's package, shared strings, sheets (name, relationship id), defined names,
    and a reader of a sheet's XML by its relationship id: what the other forms are made of."""
    src = zipfile.ZipFile(io.BytesIO(own_zip))
    workbook = src.read("xl/workbook.xml").decode()
    strings = shared_strings(src.read("xl/sharedStrings.xml").decode()) \
        if "xl/sharedStrings.xml" in src.namelist() else []
    rels = src.read("xl/_rels/workbook.xml.rels").decode()
    targets = dict(re.findall(r'Id="([^"]+)"[^>]*Target="([^"]+)"', rels))
    sheets = re.findall(r'<sheet name="([^"]*)" sheetId="\d+" r:id="([^"]+)"/>', workbook)
    names = re.findall(r'<definedName name="([^"]*)">(.*?)</definedName>', workbook)

    def sheet_xml(rid):
        return src.read("xl/" + targets[rid].lstrip("/").removeprefix("xl/")).decode()

    return src, strings, sheets, names, sheet_xml


def write_inline(own_zip, plain_path):
    src, strings, sheets, names, sheet_xml = own_parts(own_zip)

    with zipfile.ZipFile(plain_path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", XML_DECL + (
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
            'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.spreadsheetml.styles+xml"/>' + "".join(
                '<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/'
                'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
                for i in range(len(sheets))) + '</Types>'))
        z.writestr("_rels/.rels", XML_DECL + (
            '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>' % (PKG_REL_NS, REL_NS)))
        z.writestr("xl/_rels/workbook.xml.rels", XML_DECL + (
            '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/styles" '
            'Target="styles.xml"/>' % (PKG_REL_NS, REL_NS)) + "".join(
                '<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                % (i + 2, REL_NS, i + 1) for i in range(len(sheets))) + "</Relationships>")
        z.writestr("xl/styles.xml", src.read("xl/styles.xml"))
        z.writestr("xl/workbook.xml", XML_DECL + (
            '<workbook xmlns="%s" xmlns:r="%s"><bookViews><workbookView/></bookViews><sheets>'
            % (MAIN_NS, REL_NS)) + "".join(
                '<sheet name="%s" sheetId="%d" r:id="rId%d"/>'
                % (escaped(html.unescape(name)), i + 1, i + 2)
                for i, (name, _) in enumerate(sheets)) + "</sheets><definedNames>" + "".join(
                '<definedName name="%s">%s</definedName>'
                % (name, escaped(html.unescape(ref))) for name, ref in names)
            + "</definedNames></workbook>")
        for i, (_, rid) in enumerate(sheets):
            xml = sheet_xml(rid)
            with z.open("xl/worksheets/sheet%d.xml" % (i + 1), "w", force_zip64=True) as out:
                inline_sheet(out, read_cells(xml, strings))


# --- the realistic and shop forms: openpyxl's write-only writer ---------------------------

DATE_RE = re.compile(r'^(\d{4})-(\d{2})-(\d{2})$')


def typed_date(text, row):
    """A date as people type it into a text cell, in one of several forms."""
    m = DATE_RE.match(text)
    if not m:
        return text
    y, mo, d = m.groups()
    form = row % 5
    if form == 0:
        return text
    if form == 1:
        return "%d/%d/%s" % (int(d), int(mo), y)
    if form == 2:
        return "%s.%s.%s" % (d, mo, y)
    if form == 3:
        return "%s/%d/%d" % (y, int(mo), int(d))
    return "%d-%s-%s" % (int(d), ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                  "Oct", "Nov", "Dec")[int(mo) - 1], y)


def mixed_code(kind, value):
    """Item codes as shops keep them: mostly numbers, some with a letter before a dash, some
    numbers typed as text. The same code maps the same way on both sheets."""
    if kind == "s":
        return value
    n = int(float(value))
    if n % 7 == 3:
        return "A-%d" % (n - 1000)
    if n % 11 == 5:
        return str(n)
    return n


def realistic_cells(sheet, row, cells, real_dates):
    out = {}
    for column, kind, value in cells:
        if kind == "n":
            value = float(value) if "." in value or "e" in value.lower() else int(value)
        if sheet == 2 and column == 1 and kind == "s":
            if real_dates:
                m = DATE_RE.match(value)
                value = datetime.datetime(*map(int, m.groups())) if m else value
            else:
                value = typed_date(value, row)
        elif column == 2 and row >= 2:
            value = mixed_code(kind, value if kind == "s" else str(value))
        out[column] = value
    if sheet == 2 and row >= 2 and not real_dates:
        if row % 97 == 0:
            out[8] = ""  # an empty text someone cleared
        if row % 31 == 0:
            out[9] = "نقل من المخزن %d" % (row % 4)  # a note in a stray column
        if row % 53 == 0:
            out[12] = row % 1000  # a figure far off to the side
    return out


def write_openpyxl(own_zip, plain_path, real_dates):
    import openpyxl
    from openpyxl.cell import WriteOnlyCell
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    from openpyxl.workbook.defined_name import DefinedName

    src, strings, sheets, names, sheet_xml = own_parts(own_zip)

    book = openpyxl.Workbook(write_only=True)
    thin = Side(style="thin", color="FF999999")
    border = Border(left=thin, right=thin, top=thin, bottom=thin)
    date_font = Font(name="Arial", size=11)
    name_font = Font(name="Arial", size=11, bold=False, color="FF1F3864")
    fill = PatternFill("solid", fgColor="FFF2F2F2")
    right = Alignment(horizontal="right")
    formats = {1: "yyyy-mm-dd", 4: "#,##0", 5: "#,##0", 6: "#,##0.00"}
    for i, (name, rid) in enumerate(sheets):
        ws = book.create_sheet(html.unescape(name))
        ws.sheet_view.rightToLeft = True
        xml = sheet_xml(rid)
        sheet = i + 1
        next_row = 1
        for row, cells in read_cells(xml, strings):
            while next_row < row:  # openpyxl numbers rows by position
                ws.append([])
                next_row += 1
            values = realistic_cells(sheet, row, cells, real_dates)
            last = max(values) if values else 0
            if real_dates and sheet == 2 and row >= 2:
                last = max(last, 6)
                line = []
                for column in range(1, last + 1):
                    c = WriteOnlyCell(ws, value=values.get(column))
                    c.border = border
                    c.font = name_font if column == 3 else date_font
                    if column in formats:
                        c.number_format = formats[column]
                    if column == 3:
                        c.alignment = right
                    if row % 2 == 0:
                        c.fill = fill
                    line.append(c)
                ws.append(line)
            else:
                ws.append([values.get(c) for c in range(1, last + 1)])
            next_row += 1
    for name, ref in names:
        book.defined_names.append(DefinedName(name, attr_text=html.unescape(ref)))
    book.save(plain_path)


# --- the LibreOffice form ------------------------------------------------------------------

def store_encrypted(doc, path, pw):
    import uno
    from com.sun.star.beans import NamedValue

    from libreoffice_open import file_url, props

    # The Password property alone encrypts only LibreOffice's own formats: its Excel filter
    # takes the password and the kind of encryption from the encryption data. "Standard" is
    # the one kind it can write.
    data = []
    for name, value in (("OOXPassword", pw), ("CryptoType", "Standard")):
        v = NamedValue()
        v.Name, v.Value = name, value
        data.append(v)
    uno.invoke(doc, "storeToURL", (file_url(path), props(
        FilterName="Calc MS Excel 2007 XML",
        EncryptionData=uno.Any("[]com.sun.star.beans.NamedValue", tuple(data)))))


# --- making and checking the forms ----------------------------------------------------------

def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def sheet_rows(tool, path):
    """The rows makhzan-tool check reports for each worksheet."""
    out = run([tool, "check", path], encoding="utf-8")
    return [int(n) for n in re.findall(r'^\s+\d+\. .*? — الصفوف: (\d+)', out, re.M)]


def openpyxl_rows(zip_bytes, sheet):
    import openpyxl
    book = openpyxl.load_workbook(io.BytesIO(zip_bytes), read_only=True)
    ws = book.worksheets[sheet - 1]
    last = 0
    for number, values in enumerate(ws.iter_rows(values_only=True), 1):
        if any(v is not None for v in values):
            last = number
    book.close()
    return last


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    forms = ["libreoffice", "inline"]
    for a in argv:
        if a.startswith("--forms="):
            forms = a.split("=", 1)[1].split(",")
    verify = "--verify" in argv
    known = {"libreoffice", "inline", "realistic", "realistic-libreoffice", "shop"}
    if len(args) != 2 or set(forms) - known:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, own = args
    tool = os.path.join(bin_dir, "makhzan-tool")
    pw = password()
    os.environ["MAKHZAN_PASSWORD"] = pw  # makhzan-tool and make-sample-workbook alike
    own_zip = decrypt(own, pw)
    base = own[:-4] if own.endswith(".dat") else own

    with tempfile.TemporaryDirectory(prefix="makhzan-forms-") as tmp:
        plain = os.path.join(tmp, "own.xlsx")
        with open(plain, "wb") as f:
            f.write(own_zip)
        made = {}
        if "libreoffice" in forms:
            # Only here: the inline form needs no LibreOffice.
            from libreoffice_open import Soffice, file_url, props
            out = base + "-libreoffice.dat"
            with Soffice() as lo:
                doc = lo.desktop.loadComponentFromURL(file_url(plain), "_blank", 0,
                                                      props(Hidden=True))
                store_encrypted(doc, out, pw)
                doc.close(True)
            made["libreoffice"] = out
        if "inline" in forms:
            out = base + "-inline.dat"
            inline = os.path.join(tmp, "inline.xlsx")
            write_inline(own_zip, inline)
            run([os.path.join(bin_dir, "make-sample-workbook"), "--encrypt", inline, out])
            made["inline"] = out
        for form, real_dates in (("realistic", False), ("shop", True)):
            if form in forms or (form == "realistic" and "realistic-libreoffice" in forms):
                out = base + "-" + form + ".dat"
                made_plain = os.path.join(tmp, form + ".xlsx")
                write_openpyxl(own_zip, made_plain, real_dates)
                if form in forms:
                    run([os.path.join(bin_dir, "make-sample-workbook"), "--encrypt", made_plain,
                         out])
                    made[form] = out
        if "realistic-libreoffice" in forms:
            from libreoffice_open import Soffice, file_url, props
            out = base + "-realistic-libreoffice.dat"
            with Soffice() as lo:
                doc = lo.desktop.loadComponentFromURL(
                    file_url(os.path.join(tmp, "realistic.xlsx")), "_blank", 0,
                    props(Hidden=True))
                store_encrypted(doc, out, pw)
                doc.close(True)
            made["realistic-libreoffice"] = out

        expected = sheet_rows(tool, own)
        failed = False
        for form, path in made.items():
            rows = sheet_rows(tool, path)
            ok = rows == expected
            failed |= not ok
            print("%s: makhzan-tool check rows %s%s" % (
                path, rows, "" if ok else ", own form has %s" % expected), flush=True)
        if verify:
            own_csv = [run([tool, "export", own, "--sheet", str(s)])
                       for s in range(1, len(expected) + 1)]
            for form, path in made.items():
                # the realistic and shop forms change the values on purpose
                sheets = range(1, len(expected) + 1) if form in ("libreoffice", "inline") else ()
                for s in sheets:
                    same = run([tool, "export", path, "--sheet", str(s)]) == own_csv[s - 1]
                    failed |= not same
                    print("%s: export of sheet %d %s" % (
                        path, s, "same as own form" if same else "DIFFERS from own form"))
                n = openpyxl_rows(decrypt(path, pw), 2)
                failed |= n != expected[1]
                print("%s: openpyxl reads %d rows on sheet 2" % (path, n), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
