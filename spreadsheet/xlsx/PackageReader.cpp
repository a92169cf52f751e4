#include "spreadsheet/xlsx/PackageReader.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/Relationships.h"
#include "spreadsheet/xlsx/SaxParser.h"
#include "spreadsheet/xlsx/SharedStringsReader.h"
#include "spreadsheet/xlsx/SheetReader.h"
#include "spreadsheet/xlsx/XmlTree.h"
#include "spreadsheet/xlsx/ZipArchive.h"
#include "spreadsheet/xlsx/ZipEntryReader.h"

#include <QHash>
#include <cstring>
#include <pugixml.hpp>

namespace spreadsheet::xlsx {

namespace {

constexpr qint64 kMaxKeptBytes = qint64(2047) * 1024 * 1024;
// The parts read as a document tree (workbook, relationships) are small in any real workbook.
constexpr qint64 kMaxTreePart = 64 << 20;

// The r:id of a <sheet>, whatever the prefix of the relationships namespace.
QString relationshipIdOf(const pugi::xml_node &sheet)
{
    for (const pugi::xml_attribute a : sheet.attributes()) {
        const char *colon = std::strrchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return {};
}

Status damaged(const QString &detail)
{
    return Status(ErrorCode::DamagedFile, detail);
}

// A part read as a document tree and written back edited: checked by the strict parser first,
// since the tree parser lets through what other programs refuse.
Result<QByteArray> readTreePart(const ZipArchive &zip, int index)
{
    if (zip.size(index) > kMaxTreePart)
        return Error{ErrorCode::DamagedFile, zip.name(index) + QLatin1String(": too large")};
    auto bytes = zip.read(index);
    if (!bytes)
        return bytes;
    if (Status s = SaxParser::checkWellFormed(bytes.value(), zip.name(index)); !s)
        return s.error();
    return bytes;
}

bool knownNamespace(const char *ns)
{
    return std::strcmp(ns, "http://schemas.openxmlformats.org/spreadsheetml/2006/main") == 0 ||
           std::strcmp(ns, "http://purl.oclc.org/ooxml/spreadsheetml/main") == 0;
}

bool knownRelationshipBase(const QString &base)
{
    return base == QLatin1String(
                       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/") ||
           base == QLatin1String("http://purl.oclc.org/ooxml/officeDocument/relationships/");
}

struct SheetEntry
{
    QString name;
    QString relationshipId;
    QString part;
    int index = -1;
};

} // namespace

Status PackageReader::read(const QByteArray &zipBytes, Workbook &book)
{
    ZipArchive zip;
    if (Status s = zip.open(zipBytes); !s)
        return s;
    auto package = std::make_unique<Package>();

    // Without content types and package relationships it is some other zip file.
    const int typesIndex = zip.find(QStringLiteral("[Content_Types].xml"));
    const int packageRelsIndex = zip.find(QStringLiteral("_rels/.rels"));
    if (typesIndex < 0 || packageRelsIndex < 0)
        return Status(ErrorCode::NotAWorkbook, QStringLiteral("no package relationships"));
    if (auto types = readTreePart(zip, typesIndex); !types)
        return types.status();
    auto packageRelsBytes = readTreePart(zip, packageRelsIndex);
    if (!packageRelsBytes)
        return packageRelsBytes.status();
    const auto packageRels = Relationships::parse(packageRelsBytes.value(), QString());
    if (!packageRels)
        return damaged(QStringLiteral("_rels/.rels"));
    const Relationships::Relationship *office =
        packageRels->byKind(QLatin1String("officeDocument"));
    if (!office || office->external)
        return Status(ErrorCode::NotAWorkbook, QStringLiteral("no office document"));
    const QString relationshipBase =
        office->type.left(office->type.size() - int(strlen("officeDocument")));
    if (!knownRelationshipBase(relationshipBase))
        return Status(ErrorCode::NotAWorkbook, office->type);
    const QString workbookPart = office->target;
    const int workbookIndex = zip.find(workbookPart);
    if (workbookIndex < 0)
        return damaged(QStringLiteral("missing ") + workbookPart);
    package->setRelationshipBase(
        office->type.left(office->type.size() - int(strlen("officeDocument"))));

    auto workbookBytes = readTreePart(zip, workbookIndex);
    if (!workbookBytes)
        return workbookBytes.status();
    pugi::xml_document workbookDoc;
    if (!workbookDoc.load_buffer(workbookBytes.value().constData(),
                                 size_t(workbookBytes.value().size()), pugi::parse_default))
        return damaged(workbookPart);
    const pugi::xml_node root = workbookDoc.document_element();
    if (std::strcmp(localName(root.name()), "workbook") != 0)
        return Status(ErrorCode::NotAWorkbook, workbookPart);
    {
        const char *colon = std::strchr(root.name(), ':');
        const QByteArray nsAttribute =
            colon ? "xmlns:" + QByteArray(root.name(), int(colon - root.name()))
                  : QByteArray("xmlns");
        const char *ns = root.attribute(nsAttribute.constData()).value();
        if (!knownNamespace(ns))
            return damaged(workbookPart + QLatin1String(": namespace"));
        package->setMainNamespace(ns);
    }

    const QString workbookRelsPart = Relationships::partOf(workbookPart);
    const int workbookRelsIndex = zip.find(workbookRelsPart);
    Relationships workbookRels;
    if (workbookRelsIndex >= 0) {
        auto bytes = readTreePart(zip, workbookRelsIndex);
        if (!bytes)
            return bytes.status();
        auto parsed = Relationships::parse(bytes.value(), workbookPart);
        if (!parsed)
            return damaged(workbookRelsPart);
        workbookRels = std::move(*parsed);
    }

    // The worksheets in workbook order; chart sheets and the like stay ordinary parts.
    std::vector<SheetEntry> sheets;
    QHash<int, int> sheetOfIndex;
    for (const pugi::xml_node s : child(root, "sheets").children()) {
        if (s.type() != pugi::node_element || std::strcmp(localName(s.name()), "sheet") != 0)
            continue;
        SheetEntry e;
        e.name = QString::fromUtf8(s.attribute("name").value());
        e.relationshipId = relationshipIdOf(s);
        const Relationships::Relationship *rel = workbookRels.byId(e.relationshipId);
        if (!rel || rel->external)
            return damaged(QStringLiteral("sheet without its part: ") + e.name);
        if (!Relationships::isKind(rel->type, QLatin1String("worksheet")))
            continue;
        e.part = rel->target;
        e.index = zip.find(e.part);
        if (e.index < 0)
            return damaged(QStringLiteral("missing ") + e.part);
        if (sheetOfIndex.contains(e.index))
            return damaged(QStringLiteral("part of two sheets: ") + e.part);
        sheetOfIndex.insert(e.index, int(sheets.size()));
        sheets.push_back(std::move(e));
    }

    // Workbook-level names; a name local to one sheet is that sheet's business.
    std::vector<DefinedName> names;
    for (const pugi::xml_node n : child(root, "definedNames").children()) {
        if (n.type() != pugi::node_element ||
            std::strcmp(localName(n.name()), "definedName") != 0 || n.attribute("localSheetId"))
            continue;
        DefinedName name;
        name.name = QString::fromUtf8(n.attribute("name").value());
        name.formula = QString::fromUtf8(n.child_value());
        names.push_back(std::move(name));
    }
    book.setDefinedNames(std::move(names));

    // Shared strings go into the pool once, before any cell refers to them.
    std::vector<quint32> poolIndexes;
    int sharedStringsIndex = -1;
    if (const auto *rel = workbookRels.byKind(QLatin1String("sharedStrings"));
        rel && !rel->external) {
        sharedStringsIndex = zip.find(rel->target);
        if (sharedStringsIndex < 0)
            return damaged(QStringLiteral("missing ") + rel->target);
        SharedStringsReader reader(rel->target, book.strings(), *package, poolIndexes);
        ZipEntryReader entry(zip, sharedStringsIndex);
        const Status s = reader.parse(
            [&](char *buffer, qsizetype capacity) { return entry.read(buffer, capacity); });
        if (!entry.status())
            return entry.status();
        if (!s)
            return s;
    }
    int corePropertiesIndex = -1;
    if (const auto *rel = packageRels->byKind(QLatin1String("core-properties"));
        rel && !rel->external)
        corePropertiesIndex = zip.find(rel->target);
    int calcChainIndex = -1;
    if (const auto *rel = workbookRels.byKind(QLatin1String("calcChain")); rel && !rel->external)
        calcChainIndex = zip.find(rel->target);

    SheetReader::Budget budget;
    for (const SheetEntry &e : sheets) {
        Worksheet *sheet = book.addWorksheet(e.name);
        Package::Sheet record;
        record.partName = zip.name(e.index);
        record.relationshipId = e.relationshipId;
        record.name = e.name;
        SheetReader reader(record.partName, *sheet, book.strings(), poolIndexes, record, budget);
        ZipEntryReader entry(zip, e.index);
        const Status s = reader.read(
            [&](char *buffer, qsizetype capacity) { return entry.read(buffer, capacity); });
        if (!entry.status())
            return entry.status();
        if (!s)
            return s;
        sheet->setRightToLeft(record.rightToLeft);
        package->sheets().push_back(std::move(record));
    }

    // Every other part is kept as it is, in the order of the zip.
    qint64 kept = 0;
    for (int i = 0; i < zip.count(); ++i) {
        if (zip.name(i).endsWith(u'/'))
            continue;
        Package::Part part;
        part.name = zip.name(i);
        if (i == typesIndex)
            part.role = Package::Role::ContentTypes;
        else if (i == workbookIndex)
            part.role = Package::Role::Workbook;
        else if (i == workbookRelsIndex)
            part.role = Package::Role::WorkbookRelationships;
        else if (i == sharedStringsIndex)
            part.role = Package::Role::SharedStrings;
        else if (i == calcChainIndex)
            part.role = Package::Role::CalcChain;
        else if (i == corePropertiesIndex)
            part.role = Package::Role::CoreProperties;
        else if (sheetOfIndex.contains(i))
            part.role = Package::Role::Worksheet;
        if (part.role == Package::Role::Worksheet) {
            part.sheet = sheetOfIndex.value(i);
        } else if (part.role == Package::Role::Workbook) {
            part.bytes = workbookBytes.value();
        } else if (part.role != Package::Role::SharedStrings &&
                   part.role != Package::Role::CalcChain) {
            kept += zip.size(i);
            if (kept > kMaxKeptBytes)
                return damaged(QStringLiteral("parts too large"));
            auto bytes = zip.read(i);
            if (!bytes)
                return bytes.status();
            part.bytes = std::move(bytes).value();
        }
        package->parts().push_back(std::move(part));
    }

    book.setPackage(std::move(package));
    return {};
}

} // namespace spreadsheet::xlsx
