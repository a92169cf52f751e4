#!/usr/bin/python3
"""Writes the .xlsx fixtures of the package reader tests into this folder.

Each file is built by hand from XML text so that it holds exactly the construct under test.
Run: /usr/bin/python3 make_fixtures.py
"""
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

STYLES = DECL + (
    f'<styleSheet xmlns="{MAIN}">'
    '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
    '<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
    '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
    '</styleSheet>')


def put(z, name, data):
    """Adds an entry with a fixed time, so that the fixtures come out the same on every run."""
    info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
    info.compress_type = z.compression
    z.writestr(info, data)


def worksheet(rows, head='<sheetViews><sheetView workbookViewId="0"/></sheetViews>', tail=''):
    return DECL + (f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><dimension ref="A1"/>{head}'
                   f'<sheetData>{rows}</sheetData>{tail}</worksheet>')


def package(path, sheets, shared=None, extra_parts=(), extra_rels=(), extra_sheets=(),
            workbook_tail='', compression=zipfile.ZIP_DEFLATED):
    """sheets: list of (name, xml); shared: list of <si> contents or None."""
    overrides = ['<Override PartName="/xl/workbook.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>',
                 '<Override PartName="/xl/styles.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>']
    rels = [f'<Relationship Id="rIdStyles" Type="{REL}/styles" Target="styles.xml"/>']
    sheet_elements = []
    parts = []
    for i, (name, xml) in enumerate(sheets, 1):
        part = f"xl/worksheets/sheet{i}.xml"
        overrides.append(f'<Override PartName="/{part}" ContentType="application/'
                         'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
        rels.append(f'<Relationship Id="rId{i}" Type="{REL}/worksheet" '
                    f'Target="worksheets/sheet{i}.xml"/>')
        sheet_elements.append(f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>')
        if xml is not None:
            parts.append((part, xml))
    sheet_elements.extend(extra_sheets)
    if shared is not None:
        overrides.append('<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')
        rels.append(f'<Relationship Id="rIdStrings" Type="{REL}/sharedStrings" '
                    'Target="sharedStrings.xml"/>')
        items = "".join(f"<si>{s}</si>" for s in shared)
        parts.append(("xl/sharedStrings.xml", DECL + f'<sst xmlns="{MAIN}" count="{len(shared)}" '
                      f'uniqueCount="{len(shared)}">{items}</sst>'))
    for part, content_type, rel, xml in extra_parts:
        if content_type:
            overrides.append(f'<Override PartName="/{part}" ContentType="{content_type}"/>')
        if rel:
            rels.append(rel)
        parts.append((part, xml))
    rels.extend(extra_rels)
    content_types = DECL + (
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>' + "".join(overrides) + '</Types>')
    root_rels = DECL + (f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
                        f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    workbook = DECL + (f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><bookViews><workbookView/></bookViews>'
                       f'<sheets>{"".join(sheet_elements)}</sheets>{workbook_tail}</workbook>')
    workbook_rels = DECL + f'<Relationships xmlns="{PKG_REL}">{"".join(rels)}</Relationships>'
    with zipfile.ZipFile(os.path.join(HERE, path), "w", compression) as z:
        put(z, "[Content_Types].xml", content_types)
        put(z, "_rels/.rels", root_rels)
        put(z, "xl/workbook.xml", workbook)
        put(z, "xl/_rels/workbook.xml.rels", workbook_rels)
        put(z, "xl/styles.xml", STYLES)
        for part, xml in parts:
            put(z, part, xml)


def cell_kinds():
    shared = [
        "<t>plain</t>",
        '<r><rPr><b/></rPr><t>bold</t></r><r><t xml:space="preserve"> part</t></r>'
        '<rPh sb="0" eb="1"><t>PH</t></rPh>',
        "<t>ضبط</t>",
        "<t>line_x000D_break</t>",
    ]
    rows1 = (
        '<row r="1" spans="1:6">'
        '<c r="A1" t="s"><v>0</v></c>'
        '<c r="B1" s="1" t="s"><v>1</v></c>'
        '<c r="C1" t="inlineStr"><is><t>inline</t></is></c>'
        '<c r="D1"><v>42.5</v></c>'
        '<c r="E1" t="b"><v>1</v></c>'
        '<c r="F1" t="e"><v>#N/A</v></c>'
        '</row>'
        '<row r="2">'
        '<c r="A2"><f>D1*2</f><v>85</v></c>'
        '<c r="B2" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>'
        '<c r="C2" s="2"><v>45292</v></c>'
        '<c t="s"><v>2</v></c>'
        '<c><v>-0</v></c>'
        '<c r="G2" s="1"/>'
        '</row>'
        '<row>'
        '<c><v>1E+20</v></c>'
        '<c t="d"><v>2024-01-02T12:00:00</v></c>'
        '<c t="s"><v>3</v></c>'
        '</row>'
        '<row r="5" ht="30" customHeight="1"><c r="A5" t="inlineStr"><is><r><t>in</t></r>'
        '<r><t xml:space="preserve">line rich</t></r><rPh sb="0" eb="1"><t>x</t></rPh></is></c></row>'
        '<row r="7" ht="12" customHeight="1"/>'
        '<row r="8"><c r="A8"><f t="shared" ref="A8:A10" si="0">D1+1</f><v>43.5</v></c></row>'
        '<row r="9"><c r="A9"><f t="shared" si="0"/><v>43.5</v></c></row>'
        '<row r="10"><c r="A10"><f t="shared" si="0"/><v>43.5</v></c></row>'
    )
    sheet1 = worksheet(rows1, head='<sheetViews><sheetView tabSelected="1" workbookViewId="0"/>'
                       '</sheetViews><sheetFormatPr defaultRowHeight="15"/><cols><col min="1" max="1" '
                       'width="20" customWidth="1"/></cols>',
                       tail='<mergeCells count="1"><mergeCell ref="D5:E6"/></mergeCells>'
                       '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>')
    # The second sheet spells every element with a prefix and has no sheetViews.
    sheet2 = DECL + (f'<x:worksheet xmlns:x="{MAIN}" xmlns:r="{REL}"><x:dimension ref="B2"/>'
                     '<x:sheetData><x:row r="2"><x:c r="B2"><x:v>7</x:v></x:c>'
                     '<x:c r="C2"><x:f>B2*3</x:f><x:v>21</x:v></x:c></x:row></x:sheetData>'
                     '<x:pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
                     '</x:worksheet>')
    chart = DECL + f'<chartsheet xmlns="{MAIN}" xmlns:r="{REL}"><sheetViews><sheetView workbookViewId="0"/></sheetViews></chartsheet>'
    calc_chain = DECL + f'<calcChain xmlns="{MAIN}"><c r="A2" i="1"/><c r="B2"/></calcChain>'
    package("cell_kinds.xlsx", [("Kinds", sheet1), ("Prefixed", sheet2)], shared,
            extra_parts=[
                ("xl/chartsheets/sheet1.xml",
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml",
                 f'<Relationship Id="rIdChart" Type="{REL}/chartsheet" Target="chartsheets/sheet1.xml"/>',
                 chart),
                ("xl/calcChain.xml",
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml",
                 f'<Relationship Id="rIdCalc" Type="{REL}/calcChain" Target="calcChain.xml"/>',
                 calc_chain),
            ],
            extra_sheets=['<sheet name="Chart" sheetId="9" r:id="rIdChart"/>'],
            workbook_tail='<definedNames><definedName name="Total">Kinds!$D$1</definedName>'
                          '</definedNames><extLst/>')


def unusual_markup():
    # Comments, a processing instruction, a character data section and a namespace declared on
    # a row: legal in cell data, and rare enough that the reader takes its careful path.
    rows = ('<row r="1"><c r="A1"><v>1</v></c></row>\n'
            '<!-- a note with </row> and </sheetData> in it -->'
            '<row r="2"><c r="A2" t="inlineStr"><is><t><![CDATA[<cdata & text>]]></t></is></c></row>'
            '<?note data?>'
            '<row r="3" xmlns:y="urn:example" y:mark="1"><c r="A3"><v>3</v></c></row>')
    sheet = DECL + (f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><dimension ref="A1:A3"/>'
                    f'<sheetData>{rows}</sheetData >'
                    '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
                    '</worksheet>')
    package("unusual_markup.xlsx", [("A", sheet)])


def one_sheet():
    package("one_sheet.xlsx", [("Only", worksheet('<row r="1"><c r="A1"><v>1</v></c></row>'))])


def bad_inputs():
    with open(os.path.join(HERE, "not_a_zip.xlsx"), "w") as f:
        f.write("This is a text file, not a workbook.\n")
    with zipfile.ZipFile(os.path.join(HERE, "no_workbook.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        put(z, "readme.txt", "a zip file, but no workbook\n")
    # An office package of another kind: its main part is a word processing document.
    with zipfile.ZipFile(os.path.join(HERE, "word_document.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        put(z, "[Content_Types].xml", DECL + '<Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"/>')
        put(z, "_rels/.rels", DECL + f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
                   f'Type="{REL}/officeDocument" Target="word/document.xml"/></Relationships>')
        put(z, "word/document.xml", DECL + '<w:document xmlns:w="http://schemas.openxmlformats.org/'
                   'wordprocessingml/2006/main"><w:body/></w:document>')

    rows = '<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>'
    package("valid.tmp", [("A", worksheet(rows)), ("B", worksheet(""))], ["<t>x</t>"])
    with open(os.path.join(HERE, "valid.tmp"), "rb") as f:
        whole = f.read()
    os.remove(os.path.join(HERE, "valid.tmp"))
    with open(os.path.join(HERE, "truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) * 6 // 10])

    package("malformed_sheet.xlsx", [("A", worksheet('<row r="1"><c r="A1"><v>1</v></row>'))])
    package("shared_string_out_of_range.xlsx",
            [("A", worksheet('<row r="1"><c r="A1" t="s"><v>2</v></c></row>'))], ["<t>a</t>", "<t>b</t>"])
    package("shared_string_huge_index.xlsx",
            [("A", worksheet('<row r="1"><c r="A1" t="s"><v>99999999999999999999999</v></c></row>'))],
            ["<t>a</t>"])
    package("row_out_of_bounds.xlsx", [("A", worksheet('<row r="1048577"><c><v>1</v></c></row>'))])
    package("column_out_of_bounds.xlsx", [("A", worksheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'))])
    package("missing_sheet_part.xlsx", [("A", worksheet("")), ("B", None)])
    laughs = ('<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">'
              '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]>')
    package("entity_expansion.xlsx", [("A", DECL + laughs + f'<worksheet xmlns="{MAIN}"><sheetData>'
                                              '<row r="1"><c r="A1" t="inlineStr"><is><t>&c;</t></is></c></row>'
                                              '</sheetData></worksheet>')])

    # A stored sheet part with one byte changed after its CRC was taken.
    package("bad_crc.xlsx", [("A", worksheet('<row r="1"><c r="A1"><v>123456</v></c></row>'))],
            compression=zipfile.ZIP_STORED)
    path = os.path.join(HERE, "bad_crc.xlsx")
    data = bytearray(open(path, "rb").read())
    at = data.index(b"123456")
    data[at] = ord("9")
    open(path, "wb").write(bytes(data))

    # A part that claims to inflate to 3 GB: local header and central directory agree.
    package("oversized_part.xlsx", [("A", worksheet('<row r="1"><c r="A1"><v>1</v></c></row>'))])
    path = os.path.join(HERE, "oversized_part.xlsx")
    data = bytearray(open(path, "rb").read())
    name = b"xl/worksheets/sheet1.xml"
    pos = 0
    while True:
        pos = data.index(b"PK\x03\x04", pos)
        n = struct.unpack_from("<H", data, pos + 26)[0]
        if data[pos + 30: pos + 30 + n] == name:
            struct.pack_into("<I", data, pos + 22, 3 << 30)
            break
        pos += 4
    central = data.index(b"PK\x01\x02")
    pos = central
    while True:
        pos = data.index(b"PK\x01\x02", pos)
        n = struct.unpack_from("<H", data, pos + 28)[0]
        if data[pos + 46: pos + 46 + n] == name:
            struct.pack_into("<I", data, pos + 24, 3 << 30)
            break
        pos += 4
    open(path, "wb").write(bytes(data))


# The runs of the inline strings of rich_texts.xlsx by cell, as the sheet holds them; the tests
# find the same markup in the shared string table of a save.
RICH_INLINE = {
    "A1": '<r><rPr><b/><sz val="12"/><color rgb="FFFF0000"/><rFont val="Arial"/></rPr>'
          '<t>هاتف</t></r><r><t xml:space="preserve"> رقم ٥</t></r>',
    "A2": '<r><rPr><i/><u val="double"/><vertAlign val="superscript"/><family val="2"/></rPr>'
          '<t>x</t></r><r><rPr><strike/><color theme="4" tint="-0.25"/></rPr><t>2</t></r>',
    "A3": '<r><t>漢字</t></r><rPh sb="0" eb="2"><t>かんじ</t></rPh><phoneticPr fontId="0"/>',
    "A4": '<r><rPr><b/><color rgb="FFFF0000" y:tint="1"/></rPr><t>هاتف</t></r>'
          '<r><t xml:space="preserve"> رقم ٥</t></r>',
}


def rich_texts():
    """Inline strings with runs, the same text as a plain cell, and the same rich text as a shared
    string: each cell keeps what it had through a save."""
    def inline(ref, markup):
        return f'<c r="{ref}" t="inlineStr"><is>{markup}</is></c>'
    rows = ''.join(f'<row r="{ref[1:]}">{inline(ref, m)}'
                   + (f'<c r="B{ref[1:]}" t="inlineStr"><is>{m}</is></c>' if ref == "A1" else '')
                   + '</row>' for ref, m in RICH_INLINE.items())
    rows += ('<row r="5"><c r="A5" t="inlineStr"><is><t>هاتف رقم ٥</t></is></c>'
             '<c r="B5" t="s"><v>0</v></c><c r="C5" t="s"><v>1</v></c></row>')
    sheet = DECL + (f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}" xmlns:y="urn:example:y">'
                    f'<dimension ref="A1:C5"/><sheetData>{rows}</sheetData></worksheet>')
    # The second sheet spells its elements with a prefix.
    prefixed = DECL + (f'<x:worksheet xmlns:x="{MAIN}"><x:sheetData><x:row r="1">'
                       '<x:c r="A1" t="inlineStr"><x:is><x:r><x:rPr><x:b/></x:rPr><x:t>p</x:t></x:r>'
                       '<x:r><x:t>q</x:t></x:r></x:is></x:c></x:row></x:sheetData></x:worksheet>')
    shared = ['<r><rPr><b/></rPr><t>هاتف</t></r><r><t xml:space="preserve"> رقم ٥</t></r>',
              '<t>هاتف رقم ٥</t>']
    package("rich_texts.xlsx", [("Rich", sheet), ("Prefixed", prefixed)], shared)


def duplicate_names():
    """Two sheets named alike, as spreadsheet programs compare names: exactly, ASCII letters in
    another case, other letters in another case. One of them is a chart sheet in the last."""
    one = worksheet('<row r="1"><c r="A1"><v>1</v></c></row>')
    package("duplicate_exact.xlsx", [("الأصناف", one), ("الحركات", one), ("الأصناف", one)])
    package("duplicate_ascii_case.xlsx", [("Items", one), ("ITEMS", one)])
    package("duplicate_other_case.xlsx", [("Ärger", one), ("ärger", one)])
    chart = DECL + f'<chartsheet xmlns="{MAIN}"><sheetViews><sheetView workbookViewId="0"/></sheetViews></chartsheet>'
    package("duplicate_chart_sheet.xlsx", [("Σύνολο", one)],
            extra_parts=[("xl/chartsheets/sheet1.xml",
                          "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml",
                          f'<Relationship Id="rIdChart" Type="{REL}/chartsheet" Target="chartsheets/sheet1.xml"/>',
                          chart)],
            extra_sheets=['<sheet name="σύνολο" sheetId="9" r:id="rIdChart"/>'])


if __name__ == "__main__":
    cell_kinds()
    unusual_markup()
    one_sheet()
    bad_inputs()
    rich_texts()
    duplicate_names()
