#include "spreadsheet/crypto/DataSpaces.h"

#include "spreadsheet/crypto/ByteWriter.h"

namespace spreadsheet::crypto {

namespace {

const QString Storage = QStringLiteral("\x06"
                                       "DataSpaces");
const QString DataSpaceName = QStringLiteral("StrongEncryptionDataSpace");
const QString TransformName = QStringLiteral("StrongEncryptionTransform");

void version(ByteWriter &out, quint16 major, quint16 minor)
{
    out.u16(major);
    out.u16(minor);
}

QByteArray versionStream()
{
    ByteWriter out;
    out.unicodeLengthPrefixed(QStringLiteral("Microsoft.Container.DataSpaces"));
    version(out, 1, 0); // reader
    version(out, 1, 0); // updater
    version(out, 1, 0); // writer
    return out.data();
}

QByteArray dataSpaceMap()
{
    ByteWriter entry;
    entry.u32(1); // reference components
    entry.u32(0); // the component is a stream
    entry.unicodeLengthPrefixed(QStringLiteral("EncryptedPackage"));
    entry.unicodeLengthPrefixed(DataSpaceName);

    ByteWriter out;
    out.u32(8); // header length
    out.u32(1); // entries
    out.u32(quint32(entry.data().size() + 4));
    out.bytes(entry.data());
    return out.data();
}

QByteArray dataSpaceDefinition()
{
    ByteWriter out;
    out.u32(8); // header length
    out.u32(1); // transform references
    out.unicodeLengthPrefixed(TransformName);
    return out.data();
}

QByteArray primaryTransform()
{
    ByteWriter id;
    id.unicodeLengthPrefixed(QStringLiteral("{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}"));

    ByteWriter out;
    // The first field counts the bytes up to the transform name: itself, the type and the id.
    out.u32(quint32(4 + 4 + id.data().size()));
    out.u32(1); // transform type
    out.bytes(id.data());
    out.unicodeLengthPrefixed(QStringLiteral("Microsoft.Container.EncryptionTransform"));
    version(out, 1, 0); // reader
    version(out, 1, 0); // updater
    version(out, 1, 0); // writer
    out.u32(0);         // encryption name: empty
    out.u32(0);         // block size
    out.u32(0);         // cipher mode
    out.u32(4);         // reserved
    return out.data();
}

} // namespace

QList<CompoundFile::Stream> DataSpaces::streams()
{
    return {
        {Storage + QStringLiteral("/Version"), versionStream()},
        {Storage + QStringLiteral("/DataSpaceMap"), dataSpaceMap()},
        {Storage + QStringLiteral("/DataSpaceInfo/") + DataSpaceName, dataSpaceDefinition()},
        {Storage + QStringLiteral("/TransformInfo/") + TransformName +
             QStringLiteral("/\x06Primary"),
         primaryTransform()},
    };
}

} // namespace spreadsheet::crypto
