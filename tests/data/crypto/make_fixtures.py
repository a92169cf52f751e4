#!/usr/bin/python3
"""Makes the encrypted workbooks that the tests open, each written by another program.

Run it by hand when a fixture must change; the tests only read what it leaves here:

  plain.xlsx                    the workbook every peer encrypts (openpyxl)
  agile-officecrypto.xlsx       agile SHA-512/AES-256 by the npm package officecrypto-tool
  segments.bin                  three 4096-byte segments and a part of a fourth, not a
                                multiple of 16 bytes: the segment and padding edges
  agile-officecrypto-segments.bin   segments.bin encrypted by officecrypto-tool
  standard-officecrypto.xlsx    standard encryption by officecrypto-tool
  standard-libreoffice.xlsx     saved by LibreOffice Calc with a password
  standard-libreoffice-arabic.xlsx  the same with an Arabic password

passwords.json maps each file to its password.

Needs, beyond the test dependencies: node and npm (officecrypto-tool is installed into a
temporary folder), libreoffice-calc-nogui and python3-uno.

No program at hand writes agile SHA-1/AES-128 (as Office 2010 did): officecrypto-tool and
LibreOffice write SHA-512/AES-256, and Debian's Apache POI lacks the schema of the agile
descriptor. That variant is covered by tests/crypto/peer_check.py, where msoffcrypto-tool
reads such a file of ours.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

PASSWORDS = {
    "agile-officecrypto.xlsx": "58402638514",
    "agile-officecrypto-segments.bin": "Segments 4096",
    "standard-officecrypto.xlsx": "58402638514",
    "standard-libreoffice.xlsx": "LibreOffice 7.4",
    "standard-libreoffice-arabic.xlsx": "كلمة السر ١٢٣",
}

# What plain.xlsx holds; peer_check.py in tests/crypto checks the same values.
ITEMS = [("مخزن زوفيل", None, None), (None, 101, "سكر"), (None, 102, "أرز بسمتي"),
         (None, "A-7", "زيت زيتون")]
MOVEMENTS = [("التاريخ", "الرمز", "الوارد"), ("2024/01/05", 101, 25.5), ("2024/01/06", 102, 3)]


def make_plain(path):
    book = openpyxl.Workbook()
    items = book.active
    items.title = "الأصناف"
    items.sheet_view.rightToLeft = True
    for row in ITEMS:
        items.append(list(row))
    movements = book.create_sheet("الحركات")
    for row in MOVEMENTS:
        movements.append(list(row))
    book.save(path)


def officecrypto(tmp, plain):
    npm_dir = os.path.join(tmp, "npm")
    os.makedirs(npm_dir)
    subprocess.run(["npm", "install", "--silent", "--prefix", npm_dir, "officecrypto-tool"],
                   check=True)
    script = """
const [module, input, output, password, kind] = process.argv.slice(1);
const crypto = require(module);
const fs = require('fs');
const options = {password: password};
if (kind === 'standard') options.type = 'standard';
fs.writeFileSync(output, crypto.encrypt(fs.readFileSync(input), options));
"""
    module = os.path.join(npm_dir, "node_modules", "officecrypto-tool")
    segments = os.path.join(HERE, "segments.bin")
    for source, name, kind in ((plain, "agile-officecrypto.xlsx", "agile"),
                               (segments, "agile-officecrypto-segments.bin", "agile"),
                               (plain, "standard-officecrypto.xlsx", "standard")):
        subprocess.run(["node", "-e", script, module, source, os.path.join(HERE, name),
                        PASSWORDS[name], kind], check=True)


def libreoffice(tmp, plain):
    import uno
    from com.sun.star.beans import NamedValue, PropertyValue

    def prop(name, value, kind=PropertyValue):
        p = kind()
        p.Name = name
        p.Value = value
        return p

    pipe = "makhzan_fixtures_%d" % os.getpid()
    profile = "file://" + os.path.join(tmp, "lo-profile")
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                               "-env:UserInstallation=" + profile,
                               "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        context = uno.getComponentContext()
        resolver = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", context)
        for _ in range(120):
            try:
                remote = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        else:
            sys.exit("LibreOffice did not start")
        desktop = remote.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", remote)
        for name in ("standard-libreoffice.xlsx", "standard-libreoffice-arabic.xlsx"):
            document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(plain), "_blank", 0,
                                                    (prop("Hidden", True),))
            # What the password dialog hands the OOXML export: a plain "Password" is ignored
            # for xlsx, and the export needs the crypto service named.
            encryption = (prop("OOXPassword", PASSWORDS[name], NamedValue),
                          prop("CryptoType", "StrongEncryptionDataSpace", NamedValue))
            arguments = (prop("FilterName", "Calc MS Excel 2007 XML"),
                         prop("EncryptionData",
                              uno.Any("[]com.sun.star.beans.NamedValue", encryption)))
            uno.invoke(document, "storeToURL",
                       (uno.systemPathToFileUrl(os.path.join(HERE, name)),
                        uno.Any("[]com.sun.star.beans.PropertyValue", arguments)))
            document.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge drops as the office quits
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()


def make_segments(path):
    with open(path, "wb") as out:
        out.write(bytes((i * 7 + i // 4096) % 251 for i in range(3 * 4096 + 1001)))


def main():
    plain = os.path.join(HERE, "plain.xlsx")
    make_plain(plain)
    make_segments(os.path.join(HERE, "segments.bin"))
    with tempfile.TemporaryDirectory() as tmp:
        officecrypto(tmp, plain)
        libreoffice(tmp, plain)
    with open(os.path.join(HERE, "passwords.json"), "w", encoding="utf-8") as out:
        json.dump(PASSWORDS, out, ensure_ascii=False, indent=2, sort_keys=True)
        out.write("\n")


if __name__ == "__main__":
    main()
