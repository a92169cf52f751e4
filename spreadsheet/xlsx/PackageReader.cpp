/*
 * Reads an xlsx zip into a Workbook and into a Package that keeps what a save writes back.
 * PackageReader::read runs the steps in a fixed order: package relationships, the workbook part
 * and its namespace, its relationships, the worksheet list, defined names and tables, shared
 * strings, the worksheets themselves, and last every remaining part. A PartIndexes value collects
 * the zip entry of each part with a role of its own as the steps find it, and keepParts uses it at
 * the end to tag every entry. A failing step returns its status at once, and the package reaches
 * the book only when all steps succeed.
 */
#include "spreadsheet/xlsx/PackageReader.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/format/CellStyles.h"
#include "spreadsheet/model/CellAddress.h"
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
#include <optional>
#include <pugixml.hpp>

namespace spreadsheet::xlsx {

namespace {

// 2047 MiB, summed over the parts keepParts reads and checked against the zip's recorded sizes
// before each read.
constexpr qint64 kMaxKeptBytes = qint64(2047) * 1024 * 1024;
// The parts read as a document tree (workbook, relationships) are small in any real workbook.
constexpr qint64 kMaxTreePart = 64 << 20;

// A part read as a document tree and written back edited: checked by the strict parser first,
// since the tree parser lets through what other programs refuse.
Result<QByteArray> readTreePart(const ZipArchive &zip, int index)
{
    // The size comes from the zip directory, so an oversized part is refused before it is
    // inflated.
    if (zip.size(index) > kMaxTreePart)
        return damagedFile(zip.name(index) + QLatin1String(": too large"));
    auto bytes = zip.read(index);
    if (!bytes)
        return bytes;
    if (Status s = SaxParser::checkWellFormed(bytes.value(), zip.name(index)); !s)
        return s.error();
    return bytes;
}

bool knownNamespace(const char *ns)
{
    // The transitional and the strict spreadsheetml namespaces; the comparison is exact, so
    // readWorkbook refuses any other spelling.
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
    // The zip entry of the part, set only for worksheets that make it into the list.
    int index = -1;
    int position = 0; // among all the <sheet> elements, as localSheetId counts
};

// Where the parts with a role of their own lie in the zip; -1 for one the package lacks.
struct PartIndexes
{
    int contentTypes = -1;
    int workbook = -1;
    int workbookRelationships = -1;
    int sharedStrings = -1;
    int calcChain = -1;
    int coreProperties = -1;
    QHash<int, int> sheetOf; // zip entry -> position among the worksheets

    // Checked in a fixed order; the -1 of an absent part never matches, because keepParts calls
    // this only with entries 0 to count - 1.
    Package::Role roleOf(int index) const
    {
        if (index == contentTypes)
            return Package::Role::ContentTypes;
        if (index == workbook)
            return Package::Role::Workbook;
        if (index == workbookRelationships)
            return Package::Role::WorkbookRelationships;
        if (index == sharedStrings)
            return Package::Role::SharedStrings;
        if (index == calcChain)
            return Package::Role::CalcChain;
        if (index == coreProperties)
            return Package::Role::CoreProperties;
        if (sheetOf.contains(index))
            return Package::Role::Worksheet;
        return Package::Role::Verbatim;
    }
};

// The zip entry of the internal part a relationship of that kind points to, or -1.
int targetEntry(const ZipArchive &zip, const Relationships &rels, QLatin1String kind)
{
    const Relationships::Relationship *rel = rels.byKind(kind);
    // External targets are not zip entries, so they count as absent.
    return rel && !rel->external ? zip.find(rel->target) : -1;
}

// Without content types and package relationships it is some other zip file.
Result<Relationships> readPackageRelationships(const ZipArchive &zip, PartIndexes &at)
{
    at.contentTypes = zip.find(QStringLiteral("[Content_Types].xml"));
    const int index = zip.find(QStringLiteral("_rels/.rels"));
    // Both entries must exist before anything is parsed; without them the error is NotAWorkbook
    // rather than damage.
    if (at.contentTypes < 0 || index < 0)
        return Error{ErrorCode::NotAWorkbook, QStringLiteral("no package relationships")};
    // Content types are only checked here; the bytes are dropped, and keepParts reads the part
    // again.
    if (auto types = readTreePart(zip, at.contentTypes); !types)
        return types.error();
    auto bytes = readTreePart(zip, index);
    if (!bytes)
        return bytes.error();
    auto parsed = Relationships::parse(bytes.value(), QString());
    if (!parsed)
        return damagedFile(QStringLiteral("_rels/.rels"));
    return std::move(*parsed);
}

// The workbook part the package points to; its relationship type gives the namespace of all the
// relationship types in the package.
Result<QString> findWorkbook(const ZipArchive &zip, const Relationships &packageRels,
                             Package &package, PartIndexes &at)
{
    const Relationships::Relationship *office = packageRels.byKind(QLatin1String("officeDocument"));
    if (!office || office->external)
        return Error{ErrorCode::NotAWorkbook, QStringLiteral("no office document")};
    // The base is the type with its trailing officeDocument removed: a type ending in
    // relationships/officeDocument leaves everything up to and including relationships/, which
    // knownRelationshipBase compares.
    const QString base = office->type.left(office->type.size() - int(strlen("officeDocument")));
    if (!knownRelationshipBase(base))
        return Error{ErrorCode::NotAWorkbook, office->type};
    at.workbook = zip.find(office->target);
    if (at.workbook < 0)
        return damagedFile(QStringLiteral("missing ") + office->target);
    package.setRelationshipBase(base);
    return office->target;
}

// The workbook part parsed into doc, with its namespace taken for the package; its bytes are
// kept for writing back.
Result<QByteArray> readWorkbook(const ZipArchive &zip, const QString &partName, int index,
                                pugi::xml_document &doc, Package &package)
{
    auto bytes = readTreePart(zip, index);
    if (!bytes)
        return bytes;
    if (!doc.load_buffer(bytes.value().constData(), size_t(bytes.value().size()),
                         pugi::parse_default))
        return damagedFile(partName);
    const pugi::xml_node root = doc.document_element();
    // localName drops any prefix, so a prefixed workbook root passes here, and the prefix then
    // decides which xmlns attribute holds the namespace.
    if (std::strcmp(localName(root.name()), "workbook") != 0)
        return Error{ErrorCode::NotAWorkbook, partName};
    const char *colon = std::strchr(root.name(), ':');
    // For a root named x:workbook the attribute looked up is xmlns:x, and for an unprefixed root
    // it is xmlns; only the root's own declaration counts.
    const QByteArray nsAttribute =
        colon ? "xmlns:" + QByteArray(root.name(), int(colon - root.name())) : QByteArray("xmlns");
    const char *ns = root.attribute(nsAttribute.constData()).value();
    // A missing attribute yields an empty value, which knownNamespace refuses.
    if (!knownNamespace(ns))
        return damagedFile(partName + QLatin1String(": namespace"));
    package.setMainNamespace(ns);
    return bytes;
}

// The workbook's relationships; none when the package has no part for them.
Result<Relationships> readWorkbookRelationships(const ZipArchive &zip, const QString &workbookPart,
                                                PartIndexes &at)
{
    const QString partName = Relationships::partOf(workbookPart);
    at.workbookRelationships = zip.find(partName);
    // A missing part is not an error here: the set is empty, and any sheet element then fails in
    // listWorksheets as having no part.
    if (at.workbookRelationships < 0)
        return Relationships();
    auto bytes = readTreePart(zip, at.workbookRelationships);
    if (!bytes)
        return bytes.error();
    auto parsed = Relationships::parse(bytes.value(), workbookPart);
    if (!parsed)
        return damagedFile(partName);
    return std::move(*parsed);
}

// Two sheet names for a message, each shown in its own direction: «Sheet1» و«sheet1».
QString sheetPair(const QString &first, const QString &second)
{
    const auto isolated = [](const QString &name) {
        // U+2068 and U+2069 isolate each name inside the guillemets, so a right-to-left name does
        // not reorder the text around it.
        return QStringLiteral("\u00AB\u2068") + name + QStringLiteral("\u2069\u00BB");
    };
    return isolated(first) + QStringLiteral(" و") + isolated(second);
}

// The worksheets in workbook order; chart sheets and the like stay ordinary parts.
Result<std::vector<SheetEntry>> listWorksheets(const ZipArchive &zip, const pugi::xml_node &root,
                                               const Relationships &workbookRels, PartIndexes &at)
{
    std::vector<SheetEntry> sheets;
    int position = -1;
    // Spreadsheet programs tell sheets apart by their names compared without case, and take a
    // workbook naming two alike for damaged: its formulas could not say which one they mean.
    QHash<QString, QString> names; // case-folded -> as written
    // position counts every sheet element, chart sheets included, so it matches localSheetId,
    // while the vector index counts only worksheets.
    for (const pugi::xml_node s : child(root, "sheets").children()) {
        if (!isElement(s, "sheet"))
            continue;
        ++position;
        SheetEntry e;
        e.position = position;
        e.name = QString::fromUtf8(s.attribute("name").value());
        // The duplicate check comes before the relationship kind is known, so a chart sheet also
        // clashes with a worksheet of the same name.
        const QString folded = e.name.toCaseFolded();
        if (const auto same = names.constFind(folded); same != names.cend())
            return Error{ErrorCode::DuplicateSheetName, sheetPair(same.value(), e.name)};
        names.insert(folded, e.name);
        e.relationshipId = relationshipIdOf(s);
        const Relationships::Relationship *rel = workbookRels.byId(e.relationshipId);
        if (!rel || rel->external)
            return damagedFile(QStringLiteral("sheet without its part: ") + e.name);
        // Sheets of other kinds use up a position but are not listed; their parts stay Verbatim.
        if (!Relationships::isKind(rel->type, QLatin1String("worksheet")))
            continue;
        e.part = rel->target;
        e.index = zip.find(e.part);
        if (e.index < 0)
            return damagedFile(QStringLiteral("missing ") + e.part);
        // sheetOf maps each entry to its index in the returned vector; two sheet elements pointing
        // at one part are refused.
        if (at.sheetOf.contains(e.index))
            return damagedFile(QStringLiteral("part of two sheets: ") + e.part);
        at.sheetOf.insert(e.index, int(sheets.size()));
        sheets.push_back(std::move(e));
    }
    return sheets;
}

// The names of the workbook and of its worksheets; one local to a chart sheet is left out.
std::vector<DefinedName> definedNames(const pugi::xml_node &root,
                                      const std::vector<SheetEntry> &sheets)
{
    std::vector<DefinedName> names;
    for (const pugi::xml_node n : child(root, "definedNames").children()) {
        if (!isElement(n, "definedName"))
            continue;
        DefinedName name;
        if (const pugi::xml_attribute local = n.attribute("localSheetId")) {
            const int position = local.as_int(-1);
            // Example: Sheet1, a chart sheet and Sheet2 have positions 0, 1 and 2 and vector
            // indexes 0 and 1, so localSheetId 2 gives localSheet 1, while localSheetId 1 finds no
            // worksheet and the name is dropped, as is an unreadable value, which as_int turns
            // into -1.
            for (size_t i = 0; i < sheets.size() && name.localSheet < 0; ++i) {
                if (sheets[i].position == position)
                    name.localSheet = int(i);
            }
            if (name.localSheet < 0)
                continue;
            name.localSheetId = position;
        }
        name.name = QString::fromUtf8(n.attribute("name").value());
        // child_value is the text of the element's first text child, taken as the formula.
        name.formula = QString::fromUtf8(n.child_value());
        names.push_back(std::move(name));
    }
    return names;
}

// The table a part describes; nullopt when it is not one that formulas can use.
std::optional<Table> readTable(const QByteArray &bytes, int sheet, const QString &part)
{
    pugi::xml_document doc;
    // A failure here leaves the table unknown to formulas; it never makes the file count as
    // damaged.
    if (!loadPart(doc, bytes, "table"))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    const auto block = parseRangeAddress(QString::fromUtf8(root.attribute("ref").value()));
    if (!block)
        return std::nullopt;
    Table t;
    t.name = QString::fromUtf8(root.attribute("name").value());
    t.displayName = QString::fromUtf8(root.attribute("displayName").value());
    if (t.displayName.isEmpty())
        t.displayName = t.name;
    t.sheet = sheet;
    t.row1 = block->first.row;
    t.column1 = block->first.column;
    t.row2 = block->last.row;
    t.readRow1 = t.row1;
    t.readRow2 = t.row2;
    t.part = part;
    t.column2 = block->last.column;
    // Without the attributes, one header row and no totals rows are assumed.
    t.headerRows = root.attribute("headerRowCount").as_int(1);
    t.totalsRows = root.attribute("totalsRowCount").as_int(0);
    for (const pugi::xml_node c : child(root, "tableColumns").children()) {
        if (isElement(c, "tableColumn"))
            t.columns.push_back(QString::fromUtf8(c.attribute("name").value()));
    }
    // Example: ref A1:C5 with the default one header row and no totals allows at most 5 such rows
    // and needs exactly 3 tableColumn elements; a negative count or any other number of columns
    // drops the table.
    if (t.headerRows < 0 || t.totalsRows < 0 || t.headerRows + t.totalsRows > t.row2 - t.row1 + 1 ||
        int(t.columns.size()) != t.column2 - t.column1 + 1)
        return std::nullopt;
    return t;
}

// The tables linked from each worksheet's relationships. Their parts stay as they are: a table
// that does not read is only not known to formulas.
std::vector<Table> readTables(const ZipArchive &zip, const std::vector<SheetEntry> &sheets)
{
    std::vector<Table> tables;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const int relsIndex = zip.find(Relationships::partOf(sheets[i].part));
        // Each failure here skips only this sheet's tables; the size cap is the same one the tree
        // parts get.
        if (relsIndex < 0 || zip.size(relsIndex) > kMaxTreePart)
            continue;
        const auto relsBytes = zip.read(relsIndex);
        if (!relsBytes)
            continue;
        const auto rels = Relationships::parse(relsBytes.value(), sheets[i].part);
        if (!rels)
            continue;
        for (const Relationships::Relationship &rel : rels->all()) {
            if (rel.external || !Relationships::isKind(rel.type, QLatin1String("table")))
                continue;
            const int index = zip.find(rel.target);
            if (index < 0 || zip.size(index) > kMaxTreePart)
                continue;
            const auto bytes = zip.read(index);
            if (!bytes)
                continue;
            if (auto table = readTable(bytes.value(), int(i), zip.name(index)))
                tables.push_back(std::move(*table));
        }
    }
    return tables;
}

// Shared strings go into the pool once, before any cell refers to them: the pool index of each.
Result<std::vector<quint32>> readSharedStrings(const ZipArchive &zip,
                                               const Relationships &workbookRels, Workbook &book,
                                               Package &package, PartIndexes &at)
{
    std::vector<quint32> poolIndexes;
    const auto *rel = workbookRels.byKind(QLatin1String("sharedStrings"));
    // A missing or external relationship yields an empty list rather than an error, but a target
    // absent from the zip counts as damage.
    if (!rel || rel->external)
        return poolIndexes;
    at.sharedStrings = zip.find(rel->target);
    if (at.sharedStrings < 0)
        return damagedFile(QStringLiteral("missing ") + rel->target);
    // The reader fills poolIndexes, which readWorksheets then hands to every SheetReader.
    SharedStringsReader reader(rel->target, book.strings(), package, poolIndexes);
    ZipEntryReader entry(zip, at.sharedStrings);
    // The parser pulls bytes from ZipEntryReader through the lambda instead of from a buffer read
    // up front.
    const Status s = reader.parse(
        [&](char *buffer, qsizetype capacity) { return entry.read(buffer, capacity); });
    // The entry's own status is checked first, so a read failure is reported ahead of any parse
    // error.
    if (!entry.status())
        return entry.status().error();
    if (!s)
        return s.error();
    return poolIndexes;
}

Status readWorksheets(const ZipArchive &zip, const std::vector<SheetEntry> &sheets,
                      const std::vector<quint32> &poolIndexes, Workbook &book, Package &package)
{
    // One budget is shared by all sheets, so whatever it limits is counted over the whole
    // workbook.
    SheetReader::Budget budget;
    for (const SheetEntry &e : sheets) {
        // Worksheets are added in list order, so the book's sheet i matches package sheet i and
        // the value sheetOf holds for its part.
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
        sheet->setLook(SheetLook::read(record));
        // Rich inline strings move to the package's rich texts by pool index; the record's copy is
        // then cleared so the kept record does not hold the markup twice.
        for (auto it = record.richInline.cbegin(); it != record.richInline.cend(); ++it)
            package.setRichText(it.value(), it.key());
        record.richInline = {};
        package.sheets().push_back(std::move(record));
    }
    return {};
}

// Every part but the worksheets and those the next save writes anew is kept as it is, in the
// order of the zip.
Status keepParts(const ZipArchive &zip, const PartIndexes &at, const QByteArray &workbookBytes,
                 Package &package)
{
    qint64 kept = 0;
    for (int i = 0; i < zip.count(); ++i) {
        if (zip.name(i).endsWith(u'/'))
            continue;
        Package::Part part;
        part.name = zip.name(i);
        part.role = at.roleOf(i);
        if (part.role == Package::Role::Worksheet) {
            // A worksheet keeps no bytes, only its index among the sheets; the workbook keeps the
            // bytes readWorkbook already checked.
            part.sheet = at.sheetOf.value(i);
        } else if (part.role == Package::Role::Workbook) {
            part.bytes = workbookBytes;
        } else if (part.role != Package::Role::SharedStrings &&
                   part.role != Package::Role::CalcChain) {
            // Verbatim parts and the other edited roles are read whole, while shared strings and
            // the calc chain get no bytes.
            kept += zip.size(i);
            // The running total is checked before the read, so the part that would pass the cap is
            // never inflated.
            if (kept > kMaxKeptBytes)
                return damagedFile(QStringLiteral("parts too large"));
            auto bytes = zip.read(i);
            if (!bytes)
                return bytes.status();
            part.bytes = std::move(bytes).value();
        }
        package.parts().push_back(std::move(part));
    }
    return {};
}

} // namespace

Status PackageReader::read(const QByteArray &zipBytes, Workbook &book)
{
    ZipArchive zip;
    // Nothing of the book has been touched when the bytes fail to open as a zip.
    if (Status s = zip.open(zipBytes); !s)
        return s;
    // The package lives here until the last step; on any early return it is freed and the book
    // gets none.
    auto package = std::make_unique<Package>();
    PartIndexes at;
    const auto packageRels = readPackageRelationships(zip, at);
    if (!packageRels)
        return packageRels.status();
    const auto workbookPart = findWorkbook(zip, packageRels.value(), *package, at);
    if (!workbookPart)
        return workbookPart.status();
    pugi::xml_document workbookDoc;
    const auto workbookBytes =
        readWorkbook(zip, workbookPart.value(), at.workbook, workbookDoc, *package);
    if (!workbookBytes)
        return workbookBytes.status();
    const auto workbookRels = readWorkbookRelationships(zip, workbookPart.value(), at);
    if (!workbookRels)
        return workbookRels.status();
    const pugi::xml_node root = workbookDoc.document_element();
    const auto sheets = listWorksheets(zip, root, workbookRels.value(), at);
    if (!sheets)
        return sheets.status();
    // Defined names and tables need only the worksheet list, so they are set before shared strings
    // and worksheets are read.
    book.setDefinedNames(definedNames(root, sheets.value()));
    book.setTables(readTables(zip, sheets.value()));

    const auto poolIndexes = readSharedStrings(zip, workbookRels.value(), book, *package, at);
    if (!poolIndexes)
        return poolIndexes.status();
    // keepParts needs these two indexes, through roleOf, so they must be set before it runs;
    // otherwise core properties would be tagged Verbatim and the calc chain kept with its bytes.
    at.coreProperties = targetEntry(zip, packageRels.value(), QLatin1String("core-properties"));
    at.calcChain = targetEntry(zip, workbookRels.value(), QLatin1String("calcChain"));
    // Worksheets come after shared strings because each SheetReader maps shared string numbers
    // through poolIndexes.
    if (Status s = readWorksheets(zip, sheets.value(), poolIndexes.value(), book, *package); !s)
        return s;
    if (Status s = keepParts(zip, at, workbookBytes.value(), *package); !s)
        return s;
    // CellStyles reads through a raw pointer to the package, so this runs before the package is
    // moved into the book.
    book.setCellStyles(CellStyles::read(package.get()));
    book.setPackage(std::move(package));
    return {};
}

} // namespace spreadsheet::xlsx
