#include "spreadsheet/crypto/SegmentCipher.h"

#include "spreadsheet/crypto/Digest.h"

#include <future>
#include <system_error>
#include <thread>

namespace spreadsheet::crypto {

namespace {

// Below this a second thread costs more than it saves.
constexpr qsizetype ParallelThreshold = 2 * 1024 * 1024;

} // namespace

SegmentCipher::SegmentCipher(AesCipher::Direction direction, HashAlgorithm hash, QByteArrayView key,
                             QByteArrayView salt, int blockSize)
    : m_direction(direction), m_hash(hash), m_key(key.toByteArray()), m_salt(salt.toByteArray()),
      m_blockSize(blockSize)
{
}

QByteArray SegmentCipher::iv(HashAlgorithm hash, QByteArrayView salt, QByteArrayView blockKey,
                             int blockSize)
{
    Digest digest(hash);
    QByteArray iv = digest.hash({salt, blockKey});
    if (iv.size() >= blockSize)
        iv.truncate(blockSize);
    else
        iv.append(blockSize - iv.size(), char(0x36));
    return iv;
}

bool SegmentCipher::run(const char *in, char *out, qsizetype length, qsizetype firstSegment) const
{
    if (length < 0 || length % m_blockSize != 0)
        return false;
    const qsizetype segments = (length + SegmentSize - 1) / SegmentSize;
    const unsigned cores = std::thread::hardware_concurrency();
    if (length < ParallelThreshold || cores < 2)
        return runSegments(in, out, length, firstSegment, 0, segments);

    const qsizetype half = segments / 2;
    std::future<bool> second;
    try {
        second = std::async(std::launch::async, [&] {
            return runSegments(in, out, length, firstSegment, half, segments);
        });
    } catch (const std::system_error &) {
        return runSegments(in, out, length, firstSegment, 0, segments); // no thread to be had
    }
    const bool first = runSegments(in, out, length, firstSegment, 0, half);
    return second.get() && first;
}

bool SegmentCipher::runSegments(const char *in, char *out, qsizetype length, qsizetype firstSegment,
                                qsizetype from, qsizetype to) const
{
    AesCipher cipher(AesCipher::Mode::Cbc, m_direction, m_key);
    if (!cipher.isValid())
        return false;
    Digest digest(m_hash);
    unsigned char hash[MaxHashSize];
    for (qsizetype segment = from; segment < to; ++segment) {
        const quint32 index = quint32(firstSegment + segment);
        const unsigned char number[4] = {quint8(index), quint8(index >> 8), quint8(index >> 16),
                                         quint8(index >> 24)};
        digest.hashInto({m_salt, QByteArrayView(number, 4)}, hash);
        QByteArray iv(reinterpret_cast<const char *>(hash), qMin(digest.size(), m_blockSize));
        if (iv.size() < m_blockSize)
            iv.append(m_blockSize - iv.size(), char(0x36));
        const qsizetype offset = segment * SegmentSize;
        const qsizetype size = qMin(SegmentSize, length - offset);
        if (!cipher.run(iv, in + offset, out + offset, size))
            return false;
    }
    return true;
}

} // namespace spreadsheet::crypto
