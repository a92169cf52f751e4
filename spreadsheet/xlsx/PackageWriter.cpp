#include "spreadsheet/xlsx/PackageWriter.h"

#include "spreadsheet/book/Workbook.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/Relationships.h"
#include "spreadsheet/xlsx/SharedStringTable.h"
#include "spreadsheet/xlsx/SheetReader.h"
#include "spreadsheet/xlsx/SheetWriter.h"
#include "spreadsheet/xlsx/XmlTree.h"
#include "spreadsheet/xlsx/ZipWriter.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <atomic>
#include <cstring>
#include <pugixml.hpp>
#include <span>
#include <string_view>

namespace spreadsheet::xlsx {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;
// Above this many rows a worksheet is generated on a thread of its own and deflated at the
// fastest level: such sheets are where a save spends its time.
constexpr int kLargeSheetRows = 10000;
// Where the parts of writing a package end, as shares of its time on a million-row workbook:
// collecting the strings, then the worksheets as libzip deflates them; the parts after them,
// the directory and the copy out of the archive take the rest.
constexpr double kStringsCollected = 0.02;
constexpr double kSheetsWritten = 0.93;
constexpr const char *kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char *kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

pugi::xml_attribute setAttribute(pugi::xml_node node, const char *name, const char *value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
    return a;
}

QByteArray serialize(const pugi::xml_document &doc)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray out;
        void write(const void *data, size_t size) override
        {
            out.append(static_cast<const char *>(data), qsizetype(size));
        }
    } writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}

bool load(pugi::xml_document &doc, const QByteArray &bytes)
{
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseOptions);
}

QString folderOf(const QString &part)
{
    return part.left(part.lastIndexOf(u'/') + 1);
}

// A new worksheet part's record, made by reading a minimal worksheet like any other.
Result<Package::Sheet> templateSheet(const QString &partName, const QByteArray &mainNamespace,
                                     const QString &relationshipNamespace, bool rightToLeft)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
        mainNamespace + "\" xmlns:r=\"" + relationshipNamespace.toUtf8() +
        "\"><dimension ref=\"A1\"/><sheetViews><sheetView" +
        (rightToLeft ? QByteArray(" rightToLeft=\"1\"") : QByteArray()) +
        " workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
    Package::Sheet record;
    record.partName = partName;
    Worksheet scratch(nullptr, QString());
    StringPool strings;
    const std::vector<quint32> noSharedStrings;
    SheetReader::Budget budget;
    SheetReader reader(partName, scratch, strings, noSharedStrings, record, budget);
    if (Status s = reader.read(xml.constData(), xml.size()); !s)
        return s.error();
    if (Status s = reader.end(); !s)
        return s.error();
    return record;
}

qint64 usedArea(const Worksheet &sheet)
{
    return qint64(std::max(sheet.lastRow(), 1)) * std::max(sheet.lastColumn(), 1);
}

// The prefix bound to namespace `ns` on root, bound to `wanted` (or a free name like it) when
// the part has none.
std::string prefixFor(pugi::xml_node root, const char *ns, const std::string &wanted)
{
    for (const pugi::xml_attribute a : root.attributes()) {
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), ns) == 0)
            return a.name() + 6;
    }
    std::string prefix = wanted;
    for (int n = 2; root.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = wanted + std::to_string(n);
    root.append_attribute(("xmlns:" + prefix).c_str()).set_value(ns);
    return prefix;
}

// The document properties with the time of this save as their modification date; a part that
// does not parse is written back as it came.
QByteArray stampModified(const QByteArray &bytes, const QDateTime &when)
{
    pugi::xml_document doc;
    if (!load(doc, bytes))
        return bytes;
    pugi::xml_node root = doc.document_element();
    const std::string terms = prefixFor(root, "http://purl.org/dc/terms/", "dcterms");
    const std::string name = terms + ":modified";
    pugi::xml_node modified = root.child(name.c_str());
    if (!modified) {
        modified = root.append_child(name.c_str());
        const std::string xsi = prefixFor(root, "http://www.w3.org/2001/XMLSchema-instance", "xsi");
        modified.append_attribute((xsi + ":type").c_str()).set_value((terms + ":W3CDTF").c_str());
    }
    while (modified.first_child())
        modified.remove_child(modified.first_child());
    modified.text().set(when.toUTC().toString(Qt::ISODate).toUtf8().constData());
    return serialize(doc);
}

// The children of a workbook part from calcPr on, in schema order; definedNames comes just
// before them.
constexpr std::string_view kFromCalcPr[] = {
    "calcPr",        "oleSize",       "customWorkbookViews", "pivotCaches",       "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr",      "webPublishObjects", "extLst"};

// A new child of root placed before the first child that the schema puts after it.
pugi::xml_node insertInOrder(pugi::xml_node root, const std::string &name,
                             std::span<const std::string_view> after)
{
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        for (std::string_view later : after) {
            if (later == localName(n.name()))
                return root.insert_child_before(name.c_str(), n);
        }
    }
    return root.append_child(name.c_str());
}

// The names the program defined, each with its worksheet's name as it stands at this save.
void writeDefinedNames(pugi::xml_node root, const std::string &prefix, const Workbook &book)
{
    pugi::xml_node names = child(root, "definedNames");
    // a worksheet's own name whose cells moved (its filter's range) keeps its element
    for (const DefinedName &n : book.definedNames()) {
        if (!n.moved || n.localSheetId < 0 || !names)
            continue;
        for (pugi::xml_node d = names.first_child(); d; d = d.next_sibling()) {
            if (d.type() == pugi::node_element &&
                std::strcmp(localName(d.name()), "definedName") == 0 &&
                d.attribute("localSheetId").as_int(-1) == n.localSheetId &&
                n.name.compare(QString::fromUtf8(d.attribute("name").value()),
                               Qt::CaseInsensitive) == 0) {
                while (d.first_child())
                    d.remove_child(d.first_child());
                d.text().set(n.formula.toUtf8().constData());
            }
        }
    }
    for (const DefinedName &n : book.definedNames()) {
        if (!n.defined || !n.sheet)
            continue;
        if (!names)
            names = insertInOrder(root, prefix + "definedNames", kFromCalcPr);
        pugi::xml_node element;
        for (pugi::xml_node d = names.first_child(); d && !element; d = d.next_sibling()) {
            if (d.type() == pugi::node_element &&
                std::strcmp(localName(d.name()), "definedName") == 0 &&
                !d.attribute("localSheetId") &&
                n.name.compare(QString::fromUtf8(d.attribute("name").value()),
                               Qt::CaseInsensitive) == 0)
                element = d;
        }
        if (!element) {
            element = names.append_child((prefix + "definedName").c_str());
            element.append_attribute("name").set_value(n.name.toUtf8().constData());
        }
        while (element.first_child())
            element.remove_child(element.first_child());
        element.text().set(sheetReference(n.sheet->Name(), n.cells).toUtf8().constData());
    }
}

// A block of cells as a part writes it, "A1:G8".
std::string blockText(int row1, int column1, int row2, int column2)
{
    return (cellAddress({row1, column1}) + u':' + cellAddress({row2, column2})).toStdString();
}

// The ref of an element of a table's sort (the sort's block, its conditions' columns) on the
// table's data rows, its columns kept.
void sortOnRows(pugi::xml_node node, int row1, int row2)
{
    for (pugi::xml_node n = node; n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        if (const auto block = parseRangeAddress(QString::fromUtf8(n.attribute("ref").value())))
            setAttribute(n, "ref",
                         blockText(row1, block->first.column, row2, block->last.column).c_str());
        sortOnRows(n.first_child(), row1, row2);
    }
}

// A table part for a table that took other rows: its block, its filter's (the header and the
// data rows) and its sort's (the data rows). A part that does not parse is written back as it
// came.
QByteArray movedTable(const QByteArray &bytes, const Table &t)
{
    pugi::xml_document doc;
    if (!load(doc, bytes))
        return bytes;
    pugi::xml_node root = doc.document_element();
    setAttribute(root, "ref", blockText(t.row1, t.column1, t.row2, t.column2).c_str());
    const int dataRow1 = t.row1 + t.headerRows;
    if (pugi::xml_node filter = child(root, "autoFilter")) {
        setAttribute(filter, "ref", blockText(t.row1, t.column1, t.dataRow2(), t.column2).c_str());
        if (pugi::xml_node sort = child(filter, "sortState"))
            sortOnRows(sort, dataRow1, t.dataRow2());
    }
    if (pugi::xml_node sort = child(root, "sortState"))
        sortOnRows(sort, dataRow1, t.dataRow2());
    return serialize(doc);
}

class PartNames
{
public:
    explicit PartNames(const Package &package)
    {
        for (const Package::Part &p : package.parts())
            m_used.insert(p.name.toCaseFolded());
    }
    QString take(const QString &folder, const QString &stem, bool numbered)
    {
        for (int n = 1;; ++n) {
            const QString name = folder + stem +
                                 (numbered || n > 1 ? QString::number(n) : QString()) +
                                 QLatin1String(".xml");
            if (!m_used.contains(name.toCaseFolded())) {
                m_used.insert(name.toCaseFolded());
                return name;
            }
        }
    }

private:
    QSet<QString> m_used;
};

// What one save works with: the package read (or a fresh one for a workbook built in memory)
// and the parts the save adds to it.
struct Save
{
    const Workbook &book;
    const Package &package;
    const Package::Part &workbook;
    QString folder;                      // of the workbook part: new parts go beside it
    QString relationshipNamespace;       // the package's relationship base without its final '/'
    std::vector<Package::Sheet> added{}; // worksheets added since reading
    const Package::Part *sharedStrings = nullptr; // null when the package has none
    QString sharedStringsName{};
    const Package::Part *relationships = nullptr; // the workbook's, null when it has none
    QString relationshipsName{};
    const Package::Part *calcChain = nullptr;
    QHash<QString, const Table *> movedTables{}; // by part name: tables on other rows than read

    const std::vector<Package::Sheet> &records() const { return package.sheets(); }
    // Whether the content types and relationships change: the calculation chain goes, the
    // added parts come.
    bool changesParts() const { return calcChain || !added.empty() || !sharedStrings; }
};

// The parts a save writes anew rather than as they were read.
struct NewParts
{
    QByteArray contentTypes;
    QByteArray workbook;
    QByteArray relationships;
    QByteArray sharedStrings;
    int sharedStringsLevel = 6;
};

// Records for the worksheets added since reading (all of them for a workbook built in memory),
// each with a free part name.
Status addNewWorksheets(Save &save, PartNames &names)
{
    const int count = save.book.worksheetCount();
    const size_t read = save.records().size();
    save.added.reserve(size_t(count) - read);
    for (int i = int(read); i < count; ++i) {
        const Worksheet *sheet = save.book.Worksheets(i + 1);
        auto record = templateSheet(
            names.take(save.folder + QLatin1String("worksheets/"), QStringLiteral("sheet"), true),
            save.package.mainNamespace(), save.relationshipNamespace, sheet->rightToLeft());
        if (!record)
            return record.error();
        record.value().name = sheet->Name();
        save.added.push_back(std::move(record).value());
    }
    return {};
}

// Where the save finds the package's parts and puts the new ones.
Result<Save> planSave(const Workbook &book, const Package &package)
{
    if (book.worksheetCount() < int(package.sheets().size()))
        return Error{ErrorCode::SaveFailed, QStringLiteral("worksheets missing from the workbook")};
    const Package::Part *workbookPart = package.findPart(Package::Role::Workbook);
    if (!workbookPart)
        return Error{ErrorCode::SaveFailed, QStringLiteral("no workbook part")};
    Save save{.book = book,
              .package = package,
              .workbook = *workbookPart,
              .folder = folderOf(workbookPart->name),
              .relationshipNamespace = package.relationshipBase()};
    save.relationshipNamespace.chop(1);
    PartNames names(package);
    if (Status s = addNewWorksheets(save, names); !s)
        return s.error();
    save.sharedStrings = package.findPart(Package::Role::SharedStrings);
    save.sharedStringsName = save.sharedStrings
                                 ? save.sharedStrings->name
                                 : names.take(save.folder, QStringLiteral("sharedStrings"), false);
    save.relationships = package.findPart(Package::Role::WorkbookRelationships);
    save.relationshipsName =
        save.relationships ? save.relationships->name : Relationships::partOf(workbookPart->name);
    save.calcChain = package.findPart(Package::Role::CalcChain);
    for (const Table &t : book.tables()) {
        if (!t.part.isEmpty() && (t.row1 != t.readRow1 || t.row2 != t.readRow2))
            save.movedTables.insert(t.part, &t);
    }
    return save;
}

// The ids of the relationships left once those to the calculation chain are gone.
QSet<QString> dropCalcChain(pugi::xml_node root)
{
    QSet<QString> ids;
    for (pugi::xml_node r = root.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        if (r.type() == pugi::node_element) {
            const QString type = QString::fromUtf8(r.attribute("Type").value());
            if (Relationships::isKind(type, QLatin1String("calcChain")))
                root.remove_child(r);
            else
                ids.insert(QString::fromUtf8(r.attribute("Id").value()));
        }
        r = next;
    }
    return ids;
}

// A relationship to a part of the save under the first free id "rIdN", which it returns.
QString appendRelationship(pugi::xml_node root, QSet<QString> &ids, const Save &save,
                           const QString &kind, const QString &part)
{
    QString id;
    for (int n = int(ids.size()) + 1; id.isEmpty() || ids.contains(id); ++n)
        id = QStringLiteral("rId%1").arg(n);
    ids.insert(id);
    pugi::xml_node r = root.append_child((prefixOf(root) + "Relationship").c_str());
    r.append_attribute("Id").set_value(id.toUtf8().constData());
    r.append_attribute("Type").set_value(
        (save.package.relationshipBase() + kind).toUtf8().constData());
    r.append_attribute("Target").set_value(part.mid(save.folder.size()).toUtf8().constData());
    return id;
}

// The workbook's relationships: the calculation chain goes, the added parts come, and the
// added worksheets get their relationship ids.
Status editRelationships(Save &save, NewParts &parts)
{
    parts.relationships = save.relationships ? save.relationships->bytes : QByteArray();
    if (save.relationships && !save.changesParts())
        return {};
    pugi::xml_document doc;
    if (save.relationships
            ? !load(doc, parts.relationships)
            : !doc.load_string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                               "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                               "package/2006/relationships\"/>",
                               kParseOptions))
        return Status(ErrorCode::SaveFailed, save.relationshipsName);
    pugi::xml_node root = doc.document_element();
    QSet<QString> ids = dropCalcChain(root);
    for (Package::Sheet &record : save.added)
        record.relationshipId =
            appendRelationship(root, ids, save, QStringLiteral("worksheet"), record.partName);
    if (!save.sharedStrings)
        appendRelationship(root, ids, save, QStringLiteral("sharedStrings"),
                           save.sharedStringsName);
    parts.relationships = serialize(doc);
    return {};
}

// The content type override of a part the save leaves out.
void dropOverride(pugi::xml_node root, const QString &part)
{
    const QString gone = u'/' + part;
    for (pugi::xml_node o = root.first_child(); o;) {
        pugi::xml_node next = o.next_sibling();
        const QString name = QString::fromUtf8(o.attribute("PartName").value());
        if (isElement(o, "Override") && name.compare(gone, Qt::CaseInsensitive) == 0)
            root.remove_child(o);
        o = next;
    }
}

void appendOverride(pugi::xml_node root, const QString &part, const char *type)
{
    pugi::xml_node o = root.append_child((prefixOf(root) + "Override").c_str());
    o.append_attribute("PartName").set_value(('/' + part).toUtf8().constData());
    o.append_attribute("ContentType").set_value(type);
}

// The content types, changed as the relationships are.
Status editContentTypes(const Save &save, NewParts &parts)
{
    const Package::Part *typesPart = save.package.findPart(Package::Role::ContentTypes);
    if (!typesPart)
        return Status(ErrorCode::SaveFailed, QStringLiteral("no content types"));
    parts.contentTypes = typesPart->bytes;
    if (!save.changesParts())
        return {};
    pugi::xml_document doc;
    if (!load(doc, parts.contentTypes))
        return Status(ErrorCode::SaveFailed, typesPart->name);
    pugi::xml_node root = doc.document_element();
    if (save.calcChain)
        dropOverride(root, save.calcChain->name);
    for (const Package::Sheet &record : save.added)
        appendOverride(root, record.partName, kWorksheetType);
    if (!save.sharedStrings)
        appendOverride(root, save.sharedStringsName, kSharedStringsType);
    parts.contentTypes = serialize(doc);
    return {};
}

// The prefix bound to the relationships namespace on the workbook's root, bound to "r" (or
// "rel" when "r" is taken) when the part has none.
std::string relationshipPrefix(pugi::xml_node root, const QString &relationshipNamespace)
{
    std::string prefix;
    for (const pugi::xml_attribute a : root.attributes()) {
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 &&
            relationshipNamespace == QString::fromUtf8(a.value()))
            prefix = a.name() + 6;
    }
    if (prefix.empty()) {
        prefix = root.attribute("xmlns:r") ? "rel" : "r";
        root.append_attribute(("xmlns:" + prefix).c_str())
            .set_value(relationshipNamespace.toUtf8().constData());
    }
    return prefix;
}

// A worksheet renamed since reading gets its new name in the workbook's list of sheets.
void renameSheets(pugi::xml_node sheets, const Save &save)
{
    const std::vector<Package::Sheet> &records = save.records();
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element)
            continue;
        const QString id = relationshipIdOf(s);
        for (size_t i = 0; i < records.size(); ++i) {
            const QString name = save.book.Worksheets(int(i) + 1)->Name();
            if (name != records[i].name && id == records[i].relationshipId)
                setAttribute(s, "name", name.toUtf8().constData());
        }
    }
}

// The added worksheets at the end of the workbook's list of sheets, numbered after the others.
void appendSheets(pugi::xml_node root, pugi::xml_node sheets, const Save &save)
{
    unsigned sheetId = 0;
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s.type() == pugi::node_element)
            sheetId = std::max(sheetId, s.attribute("sheetId").as_uint());
    }
    const std::string idAttribute = relationshipPrefix(root, save.relationshipNamespace) + ":id";
    for (const Package::Sheet &record : save.added) {
        pugi::xml_node s = sheets.append_child((prefixOf(root) + "sheet").c_str());
        s.append_attribute("name").set_value(record.name.toUtf8().constData());
        s.append_attribute("sheetId").set_value(++sheetId);
        s.append_attribute(idAttribute.c_str())
            .set_value(record.relationshipId.toUtf8().constData());
    }
}

// The workbook: sheet names, new sheets, defined names, and a full recalculation when it is next
// opened (cells written by the program hold plain values that formulas may depend on).
Status editWorkbook(const Save &save, NewParts &parts)
{
    pugi::xml_document doc;
    if (!load(doc, save.workbook.bytes))
        return Status(ErrorCode::SaveFailed, save.workbook.name);
    pugi::xml_node root = doc.document_element();
    pugi::xml_node sheets = child(root, "sheets");
    if (!sheets)
        return Status(ErrorCode::SaveFailed, save.workbook.name);
    renameSheets(sheets, save);
    appendSheets(root, sheets, save);
    const std::string p = prefixOf(root);
    writeDefinedNames(root, p, save.book);
    pugi::xml_node calcPr = child(root, "calcPr");
    if (!calcPr)
        calcPr = insertInOrder(root, p + "calcPr", std::span(kFromCalcPr).subspan(1));
    setAttribute(calcPr, "fullCalcOnLoad", "1");
    parts.workbook = serialize(doc);
    return {};
}

void writeSharedStrings(const Save &save, const SharedStringTable &strings, NewParts &parts)
{
    parts.sharedStrings = strings.xml(save.package.mainNamespace(), &save.package);
    parts.sharedStringsLevel = parts.sharedStrings.size() > (4 << 20) ? 1 : 6;
}

// A worksheet generated as libzip takes it, counting the cells it has written.
Status addWorksheet(ZipWriter &zip, const QString &name, const Worksheet &sheet,
                    const Package::Sheet &record, const SharedStringTable &strings,
                    std::atomic<qint64> &cellsDone)
{
    const bool large = sheet.lastRow() > kLargeSheetRows;
    // Generous: a cell rarely takes more than 64 bytes.
    const qint64 sizeHint = record.head.size() + record.tail.size() + 4096 +
                            qint64(sheet.lastRow()) * (sheet.lastColumn() + 1) * 64;
    return zip.add(
        name,
        [&sheet, &record, &strings, &cellsDone]() -> ZipWriter::Producer {
            auto writer = std::make_shared<SheetWriter>(sheet, record, strings);
            const qint64 columns = std::max(sheet.lastColumn(), 1);
            return [writer, columns, &cellsDone](QByteArray &out) {
                const int before = writer->rowsDone();
                const bool more = writer->next(out);
                cellsDone.fetch_add((writer->rowsDone() - before) * columns,
                                    std::memory_order_relaxed);
                return more;
            };
        },
        sizeHint, large, large ? 1 : 6);
}

// The parts in the order they were read: the edited ones as edited, the worksheets generated,
// the calculation chain left out, the rest as they came.
Status addReadParts(ZipWriter &zip, const Save &save, const SharedStringTable &strings,
                    const NewParts &parts, std::atomic<qint64> &cellsDone)
{
    const std::vector<Package::Sheet> &records = save.records();
    for (const Package::Part &part : save.package.parts()) {
        Status s;
        switch (part.role) {
        case Package::Role::Verbatim:
            if (const Table *moved = save.movedTables.value(part.name))
                s = zip.add(part.name, movedTable(part.bytes, *moved));
            else
                s = zip.add(part.name, part.bytes);
            break;
        case Package::Role::ContentTypes:
            s = zip.add(part.name, parts.contentTypes);
            break;
        case Package::Role::Workbook:
            s = zip.add(part.name, parts.workbook);
            break;
        case Package::Role::WorkbookRelationships:
            s = zip.add(part.name, parts.relationships);
            break;
        case Package::Role::Worksheet:
            if (part.sheet >= 0 && part.sheet < int(records.size()))
                s = addWorksheet(zip, part.name, *save.book.Worksheets(part.sheet + 1),
                                 records[size_t(part.sheet)], strings, cellsDone);
            break;
        case Package::Role::SharedStrings:
            s = zip.add(part.name, parts.sharedStrings, parts.sharedStringsLevel);
            break;
        case Package::Role::CalcChain:
            break;
        case Package::Role::CoreProperties:
            s = zip.add(part.name, stampModified(part.bytes, QDateTime::currentDateTimeUtc()));
            break;
        }
        if (!s)
            return s;
    }
    return {};
}

// The parts the package did not have: added worksheets, and shared strings and relationships
// for a package without them.
Status addNewParts(ZipWriter &zip, const Save &save, const SharedStringTable &strings,
                   const NewParts &parts, std::atomic<qint64> &cellsDone)
{
    const int read = int(save.records().size());
    for (size_t i = 0; i < save.added.size(); ++i) {
        if (Status s =
                addWorksheet(zip, save.added[i].partName, *save.book.Worksheets(read + int(i) + 1),
                             save.added[i], strings, cellsDone);
            !s)
            return s;
    }
    if (!save.sharedStrings) {
        if (Status s =
                zip.add(save.sharedStringsName, parts.sharedStrings, parts.sharedStringsLevel);
            !s)
            return s;
    }
    if (!save.relationships)
        return zip.add(save.relationshipsName, parts.relationships);
    return {};
}

// Progress through the worksheets, by the share of all their cells written so far.
ZipWriter::Tick sheetProgress(const Workbook &book, const std::atomic<qint64> &cellsDone,
                              const StepProgress &progress)
{
    qint64 cellsTotal = 0;
    for (int i = 1; i <= book.worksheetCount(); ++i)
        cellsTotal += usedArea(*book.Worksheets(i));
    return [&cellsDone, cellsTotal, &progress] {
        const double done = double(cellsDone.load(std::memory_order_relaxed)) / cellsTotal;
        progress(kStringsCollected + (kSheetsWritten - kStringsCollected) * done);
    };
}

// The zip: every part, the worksheets deflated as they are generated.
Result<QByteArray> writeZip(const Save &save, const SharedStringTable &strings,
                            const NewParts &parts, const StepProgress &progress)
{
    // The worksheets' cells (used area) written so far, counted by their producers, which may
    // run on threads of their own, and read on this thread each time libzip takes more. Made
    // before the writer, whose threads may still count while it is torn down.
    std::atomic<qint64> cellsDone{0};
    ZipWriter zip;
    if (progress)
        zip.setTick(sheetProgress(save.book, cellsDone, progress));
    if (Status s = addReadParts(zip, save, strings, parts, cellsDone); !s)
        return s.error();
    if (Status s = addNewParts(zip, save, strings, parts, cellsDone); !s)
        return s.error();
    return zip.finish();
}

} // namespace

Result<QByteArray> PackageWriter::write(const Workbook &book, const StepProgress &progress)
{
    if (progress)
        progress(0);
    Package skeleton;
    const Package *package = book.package();
    if (!package) {
        skeleton = Package::skeleton();
        package = &skeleton;
    }
    auto planned = planSave(book, *package);
    if (!planned)
        return planned.error();
    Save &save = planned.value();

    SharedStringTable strings(book.strings());
    for (int i = 1; i <= book.worksheetCount(); ++i)
        strings.collect(*book.Worksheets(i));
    if (progress)
        progress(kStringsCollected);

    NewParts parts;
    if (Status s = editRelationships(save, parts); !s)
        return s.error();
    if (Status s = editContentTypes(save, parts); !s)
        return s.error();
    if (Status s = editWorkbook(save, parts); !s)
        return s.error();
    writeSharedStrings(save, strings, parts);

    auto written = writeZip(save, strings, parts, progress);
    if (written && progress)
        progress(1);
    return written;
}

} // namespace spreadsheet::xlsx
