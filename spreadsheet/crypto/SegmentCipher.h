#pragma once

#include "spreadsheet/crypto/AesCipher.h"
#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>
#include <QByteArrayView>

namespace spreadsheet::crypto {

// The package of agile encryption is cut into 4096-byte segments, each run through AES-CBC on
// its own with the IV H(key salt + segment number as 32-bit little-endian). Segments do not
// depend on each other, so a big package is shared out between threads.
class SegmentCipher
{
public:
    static constexpr qsizetype SegmentSize = 4096;

    SegmentCipher(AesCipher::Direction direction, HashAlgorithm hash, QByteArrayView key,
                  QByteArrayView salt, int blockSize);

    // Runs length bytes (a multiple of the block size) from in to out; in starts at the segment
    // numbered firstSegment.
    [[nodiscard]] bool run(const char *in, char *out, qsizetype length,
                           qsizetype firstSegment = 0) const;

    // IV of one segment, or of a block key for the integrity values (same rule).
    static QByteArray iv(HashAlgorithm hash, QByteArrayView salt, QByteArrayView blockKey,
                         int blockSize);

private:
    // Segments [from, to) of the run, numbered from firstSegment.
    bool runSegments(const char *in, char *out, qsizetype length, qsizetype firstSegment,
                     qsizetype from, qsizetype to) const;

    AesCipher::Direction m_direction;
    HashAlgorithm m_hash;
    QByteArray m_key;
    QByteArray m_salt;
    int m_blockSize;
};

} // namespace spreadsheet::crypto
