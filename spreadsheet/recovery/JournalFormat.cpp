/*
 * Lays out a recovery journal file. A fixed header (magic, version, spin count, salt, hash of the
 * workbook file) comes first, then a key check, then sealed records that each carry a length
 * prefix. Every record is authenticated with the fixed header and its own index as associated
 * data, so it opens only in its own journal and at its own position. In version 2, the cell
 * records of one action are followed by an end record with the action's kind and cell count.
 * readRecords replays the records and stops at the first one that does not fit, keeping whole
 * actions apart.
 */
#include "spreadsheet/recovery/JournalFormat.h"

#include "spreadsheet/crypto/PasswordKey.h"
#include "spreadsheet/recovery/JournalCipher.h"

#include <QtEndian>
#include <openssl/crypto.h>

namespace spreadsheet::recovery {

namespace {

constexpr char Magic[8] = {'M', 'K', 'Z', 'J', 'R', 'N', 'L', '\x1a'};
constexpr quint32 Version = 2;
constexpr quint32 FirstVersion = 1; // cell records only, each standing alone
// Padding of an action's end, as of a cell record.
constexpr qsizetype EndSize = 64;
// Keeps the journal key apart from every key Office derives from the same password hash.
constexpr char BlockKey[8] = {'\x4a', '\x6f', '\x75', '\x72', '\x6e', '\x61', '\x6c', '\x01'};

QByteArray recordAad(const JournalHeader &header, quint64 index)
{
    // Binding the index into the associated data makes a reordered, dropped or copied record fail
    // its tag: record 3 opens only with index 3.
    QByteArray aad = header.fixed;
    char b[8];
    qToLittleEndian(index, b);
    aad.append(b, 8);
    return aad;
}

QByteArray sealRecord(const JournalHeader &header, quint64 index, QByteArray plain,
                      JournalCipher &cipher)
{
    const QByteArray sealed = cipher.seal(recordAad(header, index), plain);
    // plain is this function's own copy, wiped once it has been sealed.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    // An empty result tells the caller the record could not be written.
    if (sealed.isEmpty() || sealed.size() > qsizetype(JournalFormat::MaxSealedSize))
        return {};
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian(quint32(sealed.size()), out.data());
    out.append(sealed);
    return out;
}

// An action's end: a zero where a cell record names its sheet, the action's tag and its count.
QByteArray encodeEnd(quint32 kind, quint32 cells)
{
    // The first word stays zero, and decode refuses sheet 0, so an end can never be read as a cell
    // record.
    QByteArray out(EndSize, '\0');
    qToLittleEndian(kind, out.data() + 4);
    qToLittleEndian(cells, out.data() + 8);
    return out;
}

std::optional<std::pair<quint32, quint32>> decodeEnd(QByteArrayView plain)
{
    if (plain.size() != EndSize || qFromLittleEndian<quint32>(plain.data()) != 0)
        return std::nullopt;
    // Bytes 12 onward must be zero, as encodeEnd leaves them.
    for (qsizetype i = 12; i < plain.size(); ++i) {
        if (plain[i] != 0)
            return std::nullopt;
    }
    return std::pair{qFromLittleEndian<quint32>(plain.data() + 4),
                     qFromLittleEndian<quint32>(plain.data() + 8)};
}

} // namespace

QByteArray JournalFormat::deriveKey(const QString &password, QByteArrayView salt, quint32 spinCount)
{
    const crypto::PasswordKey key(crypto::HashAlgorithm::Sha512, salt, password, spinCount);
    return key.derive(QByteArrayView(BlockKey, sizeof BlockKey), 32);
}

QByteArray JournalFormat::header(QByteArrayView salt, QByteArrayView fileHash,
                                 JournalCipher &cipher)
{
    if (salt.size() != SaltSize || fileHash.size() != FileHashSize)
        return {};
    QByteArray out(Magic, sizeof Magic);
    char b[4];
    qToLittleEndian(Version, b);
    out.append(b, 4);
    qToLittleEndian(SpinCount, b);
    out.append(b, 4);
    out.append(salt);
    out.append(fileHash);
    // Sealing nothing with the fixed header as associated data gives just a nonce and a tag.
    // keyFits opens this to tell whether a password's key is the journal's key, before any record
    // is read.
    const QByteArray check = cipher.seal(out, {});
    if (check.isEmpty())
        return {};
    out.append(check);
    return out;
}

std::optional<JournalHeader> JournalFormat::parseHeader(QByteArrayView file)
{
    if (file.size() < HeaderSize || file.first(sizeof Magic) != QByteArrayView(Magic, sizeof Magic))
        return std::nullopt;
    const char *p = file.data() + sizeof Magic;
    JournalHeader h;
    h.version = qFromLittleEndian<quint32>(p);
    // Version 1 journals are still accepted; readRecords treats each of their records as a whole
    // action.
    if (h.version != Version && h.version != FirstVersion)
        return std::nullopt;
    h.spinCount = qFromLittleEndian<quint32>(p + 4);
    // A zero or oversized spin count is refused before any key is derived from it.
    if (h.spinCount == 0 || h.spinCount > MaxSpinCount)
        return std::nullopt;
    // The salt starts after 8 bytes of magic, 4 of version and 4 of spin count.
    h.salt = file.sliced(16, SaltSize).toByteArray();
    h.fileHash = file.sliced(16 + SaltSize, FileHashSize).toByteArray();
    h.fixed = file.first(FixedSize).toByteArray();
    h.keyCheck = file.sliced(FixedSize, HeaderSize - FixedSize).toByteArray();
    return h;
}

bool JournalFormat::keyFits(const JournalHeader &header, JournalCipher &cipher)
{
    return cipher.open(header.fixed, header.keyCheck).has_value();
}

QByteArray JournalFormat::record(const JournalHeader &header, quint64 index,
                                 const JournalEntry &entry, JournalCipher &cipher)
{
    return sealRecord(header, index, entry.encode(), cipher);
}

QByteArray JournalFormat::actionEnd(const JournalHeader &header, quint64 index, quint32 kind,
                                    quint32 cells, JournalCipher &cipher)
{
    return sealRecord(header, index, encodeEnd(kind, cells), cipher);
}

JournalRecords JournalFormat::readRecords(QByteArrayView file, const JournalHeader &header,
                                          JournalCipher &cipher)
{
    JournalRecords out;
    qsizetype pos = HeaderSize;
    out.end = pos;
    quint64 index = 0;
    JournalAction open; // the action whose end has not come yet
    while (file.size() - pos >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(file.data() + pos);
        // A length shorter than a nonce and a tag, above MaxSealedSize, or running past the file
        // stops the reading, and what is left is reported as a broken tail.
        if (length < quint32(JournalCipher::Overhead) || length > MaxSealedSize ||
            file.size() - pos - 4 < qsizetype(length))
            break;
        auto plain = cipher.open(recordAad(header, index), file.sliced(pos + 4, qsizetype(length)));
        if (!plain)
            break;
        auto entry = JournalEntry::decode(*plain);
        // An end record is tried only when the plaintext is not a cell record.
        const auto end = entry ? std::nullopt : decodeEnd(*plain);
        OPENSSL_cleanse(plain->data(), size_t(plain->size()));
        // A record that says nothing known, or an end that does not add up, ends the reading.
        if (!entry && !(end && header.version != FirstVersion && end->second == open.cells.size()))
            break;
        pos += 4 + qsizetype(length);
        ++index;
        if (entry)
            open.cells.push_back(std::move(*entry));
        else
            open.kind = end->first;
        // Version 1 has no end records, so each cell record closes its action at once.
        if (end || header.version == FirstVersion) {
            out.actions.push_back(std::move(open));
            open = {};
            // end and records mark the last completed action, not the last record read.
            out.end = pos;
            out.records = index;
        }
    }
    // Cells read after the last end belong to an action that never finished; they are reported
    // through this flag but left out of actions.
    out.unfinished = !open.cells.empty();
    out.brokenTail = pos < file.size();
    return out;
}

} // namespace spreadsheet::recovery
