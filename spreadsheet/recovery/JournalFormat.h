#pragma once

#include "spreadsheet/recovery/JournalEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace spreadsheet::recovery {

class JournalCipher;

// The fixed start of a journal file. Every record is authenticated together with it, so a
// record cannot be moved into another journal or a header edited under its records.
struct JournalHeader
{
    quint32 version = 0;
    quint32 spinCount = 0;
    QByteArray salt;     // of the key derivation
    QByteArray fileHash; // SHA-256 of the workbook file the records apply to
    QByteArray fixed;    // the header bytes up to the key check
    QByteArray keyCheck; // an empty block sealed with the key: tells a wrong password at once
};

// The cell changes of one user action, valid together.
struct JournalAction
{
    quint32 kind = 0; // the tag the action was begun with
    std::vector<JournalEntry> cells;
};

// What a journal's records gave: its whole actions in order, and where they end.
struct JournalRecords
{
    std::vector<JournalAction> actions;
    qsizetype end = 0;       // file offset after the last whole action
    quint64 records = 0;     // the records up to there
    bool unfinished = false; // the changes of an action begun and never ended were left out
    bool brokenTail = false; // bytes after the last whole record were ignored (a write cut
                             // short, or damage)
};

// The layout of a journal file: magic, version, key-derivation parameters, salt, the workbook's
// hash and the key check; then the records, each a 32-bit length and one sealed block. A record
// is a cell change or the end of a user action; the end names how many cell records came since
// the previous end, and only then do they count. (A version 1 journal has no ends: each cell
// record stands alone.)
namespace JournalFormat {
inline constexpr int SaltSize = 16;
inline constexpr int FileHashSize = 32;
inline constexpr int FixedSize = 8 + 4 + 4 + SaltSize + FileHashSize;
inline constexpr int HeaderSize = FixedSize + 28; // + the key check's nonce and tag
inline constexpr quint32 SpinCount = 100000;
// A hostile header must not make opening the journal take hours.
inline constexpr quint32 MaxSpinCount = 10000000;
// Far above the largest record (a cell of 32,767 characters).
inline constexpr quint32 MaxSealedSize = 1 << 20;

// The key of a journal: the Office password hash (SHA-512, spinCount rounds over the
// UTF-16LE password and salt) with a block key of the journal's own.
QByteArray deriveKey(const QString &password, QByteArrayView salt, quint32 spinCount);

// A whole header; empty when the cipher fails.
QByteArray header(QByteArrayView salt, QByteArrayView fileHash, JournalCipher &cipher);
std::optional<JournalHeader> parseHeader(QByteArrayView file);
bool keyFits(const JournalHeader &header, JournalCipher &cipher);

// One record as appended to the file; index is its position among the records (from 0).
QByteArray record(const JournalHeader &header, quint64 index, const JournalEntry &entry,
                  JournalCipher &cipher);
// The end of an action of `cells` cell records.
QByteArray actionEnd(const JournalHeader &header, quint64 index, quint32 kind, quint32 cells,
                     JournalCipher &cipher);
// The whole actions after the header, up to the first record that is cut short or fails to
// open.
JournalRecords readRecords(QByteArrayView file, const JournalHeader &header, JournalCipher &cipher);
} // namespace JournalFormat

} // namespace spreadsheet::recovery
