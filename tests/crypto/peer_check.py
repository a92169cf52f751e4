#!/usr/bin/python3
"""Files we encrypt open in other programs: msoffcrypto-tool decrypts them with its integrity
check on, and openpyxl reads the workbook that comes out.

Covers the small workbook (plain ASCII and Arabic passwords), the agile SHA-1/AES-128 variant,
and a 20 MB package, whose compound file needs more sector tables than its header holds.

msoffcrypto-tool checks integrity only where the hash fills whole cipher blocks: it compares
the decrypted HMAC with its padding to the bare digest, so a 20-byte SHA-1 HMAC (stored padded
to 32 bytes, as the format asks) never matches there. The SHA-1 case decrypts without the check;
our own reader verifies it (tests/crypto/EncryptedPackageTest.cpp).
"""
import argparse
import io
import os
import random
import subprocess
import sys
import zipfile

import msoffcrypto
import olefile
import openpyxl

# The values of tests/data/crypto/plain.xlsx (made by make_fixtures.py there).
EXPECTED = {
    0: {"A1": "مخزن زوفيل", "B2": 101, "C2": "سكر", "B3": 102, "C3": "أرز بسمتي", "B4": "A-7",
        "C4": "زيت زيتون"},
    1: {"A1": "التاريخ", "B2": 101, "C2": 25.5, "A3": "2024/01/06", "C3": 3},
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def encrypt(tool, mode, source, target, password):
    env = dict(os.environ, MAKHZAN_TEST_PASSWORD=password)
    subprocess.run([tool, mode, source, target], check=True, env=env)


def decrypt_with_msoffcrypto(path, password, verify_integrity):
    with open(path, "rb") as handle:
        office = msoffcrypto.OfficeFile(handle)
        office.load_key(password=password)
        out = io.BytesIO()
        office.decrypt(out, verify_integrity=verify_integrity)
    return out.getvalue()


def check_workbook(name, package):
    book = openpyxl.load_workbook(io.BytesIO(package))
    for index, cells in EXPECTED.items():
        sheet = book.worksheets[index]
        for address, value in cells.items():
            check(sheet[address].value == value,
                  "%s: sheet %d %s is %r, not %r" % (name, index + 1, address,
                                                     sheet[address].value, value))


def check_container(name, path):
    with olefile.OleFileIO(path) as ole:
        streams = ["/".join(entry) for entry in ole.listdir()]
    for wanted in ("EncryptionInfo", "EncryptedPackage", "\x06DataSpaces/Version",
                   "\x06DataSpaces/DataSpaceMap",
                   "\x06DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
                   "\x06DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary"):
        check(wanted in streams, "%s: no stream %r" % (name, wanted))


def big_package(fixture, path):
    """plain.xlsx with a 20 MB part stored uncompressed, which spreadsheet readers ignore."""
    filler = random.Random(7).randbytes(20 * 1024 * 1024)
    with zipfile.ZipFile(fixture) as source, zipfile.ZipFile(path, "w") as target:
        for item in source.infolist():
            target.writestr(item, source.read(item.filename))
        target.writestr(zipfile.ZipInfo("xl/media/filler.bin"), filler,
                        compress_type=zipfile.ZIP_STORED)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)

    big = os.path.join(args.workdir, "big.xlsx")
    big_package(args.fixture, big)
    cases = [
        ("small", "encrypt", args.fixture, "58402638514", True),
        ("arabic password", "encrypt", args.fixture, "كلمة السر ١٢٣", True),
        ("agile SHA-1/AES-128", "encrypt-sha1", args.fixture, "58402638514", False),
        ("20 MB", "encrypt", big, "58402638514", True),
    ]
    for number, (name, mode, source, password, verify) in enumerate(cases):
        encrypted = os.path.join(args.workdir, "case%d.dat" % number)
        encrypt(args.tool, mode, source, encrypted, password)
        check_container(name, encrypted)
        try:
            package = decrypt_with_msoffcrypto(encrypted, password, verify)
        except Exception as error:  # msoffcrypto raises its own kinds
            check(False, "%s: msoffcrypto-tool refused the file: %s" % (name, error))
            continue
        with open(source, "rb") as handle:
            check(package == handle.read(), "%s: decrypted package differs" % name)
        check_workbook(name, package)

    if failures:
        sys.exit("%d failures" % len(failures))
    print("all %d cases read back by msoffcrypto-tool and openpyxl" % len(cases))


if __name__ == "__main__":
    main()
