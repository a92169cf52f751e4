#pragma once

#include "spreadsheet/crypto/AesCipher.h"
#include "spreadsheet/crypto/HashAlgorithm.h"

#include <QByteArray>
#include <QByteArrayView>

namespace spreadsheet::crypto {

// The package of agile encryption is cut into 4096-byte segments, each run through AES-CBC on
// its own with the IV H(key salt + segment number as 32-bit little-endian).
class SegmentCipher
{
public:
    static constexpr qsizetype SegmentSize = 4096;

    SegmentCipher(AesCipher::Direction direction, HashAlgorithm hash, QByteArrayView key,
                  QByteArrayView salt, int blockSize);
    ~SegmentCipher();
    SegmentCipher(const SegmentCipher &) = delete;
    SegmentCipher &operator=(const SegmentCipher &) = delete;

    // Runs length bytes (a multiple of the block size) from in to out, which may be the same;
    // in starts at the segment numbered firstSegment.
    [[nodiscard]] bool run(const char *in, char *out, qsizetype length,
                           qsizetype firstSegment = 0) const;

    // IV of one segment, or of a block key for the integrity values (same rule).
    static QByteArray iv(HashAlgorithm hash, QByteArrayView salt, QByteArrayView blockKey,
                         int blockSize);

private:
    AesCipher::Direction m_direction;
    HashAlgorithm m_hash;
    QByteArray m_key;
    QByteArray m_salt;
    int m_blockSize;
};

} // namespace spreadsheet::crypto
