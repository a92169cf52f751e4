// An entry deflated piece by piece on several threads must inflate to the bytes pushed, with
// the CRC and size of the whole, and come out the same every time.
#include "spreadsheet/xlsx/ParallelDeflate.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <zlib.h>

using spreadsheet::xlsx::ParallelDeflate;

namespace {

QByteArray inflateRaw(const QByteArray &stream, qsizetype expected)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    QByteArray out(expected + 1, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END) << "the stream does not end where it should";
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
    out.resize(qsizetype(z.total_out));
    inflateEnd(&z);
    return out;
}

struct DeflateCase
{
    const char *name;
    std::vector<qsizetype> pieces; // their sizes, in order
    int level;
};

class ParallelDeflateTest : public testing::TestWithParam<DeflateCase>
{
};

TEST_P(ParallelDeflateTest, JoinedStreamIsTheWhole)
{
    // rows of a sheet, with enough repetition for matches across pieces
    std::mt19937 random(7);
    QByteArray whole;
    std::vector<QByteArray> pieces;
    for (const qsizetype size : GetParam().pieces) {
        QByteArray piece;
        while (piece.size() < size)
            piece += "<row r=\"" + QByteArray::number(int(random() % 100000)) +
                     "\"><c t=\"s\"><v>" + QByteArray::number(int(random() % 50)) +
                     "</v></c></row>";
        piece.truncate(size);
        pieces.push_back(piece);
        whole += piece;
    }
    const auto deflateAll = [&] {
        ParallelDeflate deflater(GetParam().level, 2);
        QByteArray stream;
        for (const QByteArray &piece : pieces) {
            if (deflater.full())
                stream += deflater.take();
            deflater.push(piece);
        }
        while (!deflater.empty())
            stream += deflater.take();
        stream += ParallelDeflate::end();
        EXPECT_EQ(deflater.size(), whole.size());
        EXPECT_EQ(deflater.crc(), quint32(crc32(crc32(0, nullptr, 0),
                                                reinterpret_cast<const Bytef *>(whole.constData()),
                                                uInt(whole.size()))));
        return stream;
    };
    const QByteArray stream = deflateAll();
    EXPECT_EQ(inflateRaw(stream, whole.size()), whole);
    EXPECT_EQ(deflateAll(), stream);
    if (whole.size() > 100000) { // the dictionary keeps the pieces' joins from costing much
        EXPECT_LT(stream.size(), whole.size() / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParallelDeflateTest,
    testing::Values(DeflateCase{"nothing", {}, 1}, DeflateCase{"onePiece", {5000}, 1},
                    DeflateCase{"emptyPieces", {0, 300, 0, 0, 700}, 1},
                    DeflateCase{"piecesBelowTheWindow", {1000, 20000, 9000, 40000, 3}, 1},
                    DeflateCase{"manyLargePieces", {1 << 20, 1 << 20, 300000, 1 << 20, 70000}, 1},
                    DeflateCase{"defaultLevel", {200000, 200000, 5}, 6}),
    [](const testing::TestParamInfo<DeflateCase> &tested) {
        return std::string(tested.param.name);
    });

} // namespace
