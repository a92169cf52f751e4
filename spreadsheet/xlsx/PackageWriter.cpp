#include "spreadsheet/xlsx/PackageWriter.h"

#include "spreadsheet/Workbook.h"
#include "spreadsheet/xlsx/Package.h"
#include "spreadsheet/xlsx/Relationships.h"
#include "spreadsheet/xlsx/SharedStringTable.h"
#include "spreadsheet/xlsx/SheetReader.h"
#include "spreadsheet/xlsx/SheetWriter.h"
#include "spreadsheet/xlsx/XmlTree.h"
#include "spreadsheet/xlsx/ZipWriter.h"

#include <QDateTime>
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
// fastest level: the movements sheet of a busy shop.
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
    const std::vector<Package::Sheet> &records = package->sheets();
    const int count = book.worksheetCount();
    if (count < int(records.size()))
        return Error{ErrorCode::SaveFailed, QStringLiteral("worksheets missing from the workbook")};
    const Package::Part *workbookPart = package->findPart(Package::Role::Workbook);
    if (!workbookPart)
        return Error{ErrorCode::SaveFailed, QStringLiteral("no workbook part")};
    const QString folder = folderOf(workbookPart->name);
    QString relationshipNamespace = package->relationshipBase();
    relationshipNamespace.chop(1);

    // Worksheets added since reading (all of them for a workbook built in memory).
    PartNames names(*package);
    std::vector<Package::Sheet> added;
    added.reserve(size_t(count) - records.size());
    for (int i = int(records.size()); i < count; ++i) {
        const Worksheet *sheet = book.Worksheets(i + 1);
        auto record = templateSheet(
            names.take(folder + QLatin1String("worksheets/"), QStringLiteral("sheet"), true),
            package->mainNamespace(), relationshipNamespace, sheet->rightToLeft());
        if (!record)
            return record.error();
        record.value().name = sheet->Name();
        added.push_back(std::move(record).value());
    }

    SharedStringTable strings(book.strings());
    for (int i = 1; i <= count; ++i)
        strings.collect(*book.Worksheets(i));
    if (progress)
        progress(kStringsCollected);
    const Package::Part *sharedStringsPart = package->findPart(Package::Role::SharedStrings);
    const QString sharedStringsName =
        sharedStringsPart ? sharedStringsPart->name
                          : names.take(folder, QStringLiteral("sharedStrings"), false);
    const Package::Part *calcChain = package->findPart(Package::Role::CalcChain);

    // Workbook relationships: the calculation chain goes, new parts come.
    const Package::Part *relsPart = package->findPart(Package::Role::WorkbookRelationships);
    const QString relsName = relsPart ? relsPart->name : Relationships::partOf(workbookPart->name);
    QByteArray relsBytes = relsPart ? relsPart->bytes : QByteArray();
    if (!relsPart || calcChain || !added.empty() || !sharedStringsPart) {
        pugi::xml_document doc;
        if (relsPart
                ? !load(doc, relsBytes)
                : !doc.load_string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                   "package/2006/relationships\"/>",
                                   kParseOptions))
            return Error{ErrorCode::SaveFailed, relsName};
        pugi::xml_node root = doc.document_element();
        const std::string p = prefixOf(root);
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
        auto addRelationship = [&](const QString &kind, const QString &part) {
            QString id;
            for (int n = int(ids.size()) + 1; id.isEmpty() || ids.contains(id); ++n)
                id = QStringLiteral("rId%1").arg(n);
            ids.insert(id);
            pugi::xml_node r = root.append_child((p + "Relationship").c_str());
            r.append_attribute("Id").set_value(id.toUtf8().constData());
            r.append_attribute("Type").set_value(
                (package->relationshipBase() + kind).toUtf8().constData());
            r.append_attribute("Target").set_value(part.mid(folder.size()).toUtf8().constData());
            return id;
        };
        for (Package::Sheet &record : added)
            record.relationshipId = addRelationship(QStringLiteral("worksheet"), record.partName);
        if (!sharedStringsPart)
            addRelationship(QStringLiteral("sharedStrings"), sharedStringsName);
        relsBytes = serialize(doc);
    }

    // Content types: the same changes.
    const Package::Part *typesPart = package->findPart(Package::Role::ContentTypes);
    if (!typesPart)
        return Error{ErrorCode::SaveFailed, QStringLiteral("no content types")};
    QByteArray typesBytes = typesPart->bytes;
    if (calcChain || !added.empty() || !sharedStringsPart) {
        pugi::xml_document doc;
        if (!load(doc, typesBytes))
            return Error{ErrorCode::SaveFailed, typesPart->name};
        pugi::xml_node root = doc.document_element();
        const std::string p = prefixOf(root);
        if (calcChain) {
            const QString gone = u'/' + calcChain->name;
            for (pugi::xml_node o = root.first_child(); o;) {
                pugi::xml_node next = o.next_sibling();
                if (o.type() == pugi::node_element &&
                    std::strcmp(localName(o.name()), "Override") == 0 &&
                    QString::fromUtf8(o.attribute("PartName").value())
                            .compare(gone, Qt::CaseInsensitive) == 0)
                    root.remove_child(o);
                o = next;
            }
        }
        auto addOverride = [&](const QString &part, const char *type) {
            pugi::xml_node o = root.append_child((p + "Override").c_str());
            o.append_attribute("PartName").set_value(('/' + part).toUtf8().constData());
            o.append_attribute("ContentType").set_value(type);
        };
        for (const Package::Sheet &record : added)
            addOverride(record.partName, kWorksheetType);
        if (!sharedStringsPart)
            addOverride(sharedStringsName, kSharedStringsType);
        typesBytes = serialize(doc);
    }

    // The workbook: sheet names, new sheets, and a full recalculation when it is next opened
    // (cells written by the program hold plain values that formulas may depend on).
    QByteArray workbookBytes;
    {
        pugi::xml_document doc;
        if (!load(doc, workbookPart->bytes))
            return Error{ErrorCode::SaveFailed, workbookPart->name};
        pugi::xml_node root = doc.document_element();
        const std::string p = prefixOf(root);
        pugi::xml_node sheets = child(root, "sheets");
        if (!sheets)
            return Error{ErrorCode::SaveFailed, workbookPart->name};
        std::string relPrefix;
        for (const pugi::xml_attribute a : root.attributes()) {
            if (std::strncmp(a.name(), "xmlns:", 6) == 0 &&
                relationshipNamespace == QString::fromUtf8(a.value()))
                relPrefix = a.name() + 6;
        }
        if (relPrefix.empty()) {
            relPrefix = root.attribute("xmlns:r") ? "rel" : "r";
            root.append_attribute(("xmlns:" + relPrefix).c_str())
                .set_value(relationshipNamespace.toUtf8().constData());
        }
        const std::string idAttribute = relPrefix + ":id";
        unsigned maxSheetId = 0;
        for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element)
                continue;
            maxSheetId = std::max(maxSheetId, s.attribute("sheetId").as_uint());
            for (size_t i = 0; i < records.size(); ++i) {
                const QString name = book.Worksheets(int(i) + 1)->Name();
                if (name == records[i].name)
                    continue;
                for (const pugi::xml_attribute a : s.attributes()) {
                    const char *colon = std::strrchr(a.name(), ':');
                    if (colon && std::strcmp(colon + 1, "id") == 0 &&
                        QString::fromUtf8(a.value()) == records[i].relationshipId)
                        setAttribute(s, "name", name.toUtf8().constData());
                }
            }
        }
        for (const Package::Sheet &record : added) {
            pugi::xml_node s = sheets.append_child((p + "sheet").c_str());
            s.append_attribute("name").set_value(record.name.toUtf8().constData());
            s.append_attribute("sheetId").set_value(++maxSheetId);
            s.append_attribute(idAttribute.c_str())
                .set_value(record.relationshipId.toUtf8().constData());
        }
        writeDefinedNames(root, p, book);
        pugi::xml_node calcPr = child(root, "calcPr");
        if (!calcPr)
            calcPr = insertInOrder(root, p + "calcPr", std::span(kFromCalcPr).subspan(1));
        setAttribute(calcPr, "fullCalcOnLoad", "1");
        workbookBytes = serialize(doc);
    }

    // The worksheets' cells (used area) written so far, counted by their producers, which may
    // run on threads of their own, and read on this thread each time libzip takes more. Made
    // before the writer, whose threads may still count while it is torn down.
    std::atomic<qint64> cellsDone{0};
    qint64 cellsTotal = 0;
    for (int i = 1; i <= count; ++i)
        cellsTotal += usedArea(*book.Worksheets(i));
    ZipWriter zip;
    if (progress) {
        zip.setTick([&] {
            const double done = double(cellsDone.load(std::memory_order_relaxed)) / cellsTotal;
            progress(kStringsCollected + (kSheetsWritten - kStringsCollected) * done);
        });
    }
    auto addSheet = [&](const QString &name, const Worksheet &sheet, const Package::Sheet &record) {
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
    };
    const QByteArray sharedStringsBytes = strings.xml(package->mainNamespace(), package);
    const int sharedStringsLevel = sharedStringsBytes.size() > (4 << 20) ? 1 : 6;
    bool relsWritten = false;
    for (const Package::Part &part : package->parts()) {
        Status s;
        switch (part.role) {
        case Package::Role::Verbatim:
            s = zip.add(part.name, part.bytes);
            break;
        case Package::Role::ContentTypes:
            s = zip.add(part.name, typesBytes);
            break;
        case Package::Role::Workbook:
            s = zip.add(part.name, workbookBytes);
            break;
        case Package::Role::WorkbookRelationships:
            s = zip.add(part.name, relsBytes);
            relsWritten = true;
            break;
        case Package::Role::Worksheet:
            if (part.sheet >= 0 && part.sheet < int(records.size()))
                s = addSheet(part.name, *book.Worksheets(part.sheet + 1),
                             records[size_t(part.sheet)]);
            break;
        case Package::Role::SharedStrings:
            s = zip.add(part.name, sharedStringsBytes, sharedStringsLevel);
            break;
        case Package::Role::CalcChain:
            break;
        case Package::Role::CoreProperties:
            s = zip.add(part.name, stampModified(part.bytes, QDateTime::currentDateTimeUtc()));
            break;
        }
        if (!s)
            return s.error();
    }
    for (size_t i = 0; i < added.size(); ++i) {
        if (Status s = addSheet(added[i].partName, *book.Worksheets(int(records.size() + i) + 1),
                                added[i]);
            !s)
            return s.error();
    }
    if (!sharedStringsPart) {
        if (Status s = zip.add(sharedStringsName, sharedStringsBytes, sharedStringsLevel); !s)
            return s.error();
    }
    if (!relsWritten) {
        if (Status s = zip.add(relsName, relsBytes); !s)
            return s.error();
    }
    auto written = zip.finish();
    if (written && progress)
        progress(1);
    return written;
}

} // namespace spreadsheet::xlsx
