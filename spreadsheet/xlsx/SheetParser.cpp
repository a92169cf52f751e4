/*
 * Reads a worksheet part in three phases: Head, Data and Tail. libxml2 parses the head while
 * received() keeps the raw bytes, so the head can be cut out as it came and the positions of
 * dimension and sheetView recorded. At the sheetData start tag the parse may stop and hand over to
 * readCellData, which scans rows with RowScanner and replays them into CellDataReader. A row the
 * scanner cannot take goes back to libxml2 through fallBack. The bytes after the cell data are
 * kept as they came and checked for well-formedness together with the head.
 */
#include "spreadsheet/xlsx/SheetParser.h"

#include "spreadsheet/xlsx/CellDataReader.h"
#include "spreadsheet/xlsx/XmlBits.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet::xlsx {

using namespace xmlbits;

namespace {

// What may come before the cell data: column widths, views, sheet properties. Far less in practice.
constexpr qsizetype kMaxHead = 64 << 20;
// A row longer than this without its end goes to libxml2, which streams.
constexpr qsizetype kMaxRowBytes = 16 << 20;
// The number of bytes asked of the source for each read on the scanning path.
constexpr qsizetype kReadPiece = 256 << 10;

} // namespace

SheetParser::SheetParser(QString partName, Package::Sheet &record, CellDataReader &cells)
    : SaxParser(std::move(partName)), m_record(record), m_cells(cells)
{
}

Status SheetParser::read(const Source &source)
{
    // Only this first parse may hand over. In fallBack the phase is already Data, so startHead
    // never runs again.
    m_mayHandOver = true;
    if (Status s = parse(source); !s)
        return s;
    // Without a handover, parse() has read the whole part.
    return m_handedOver ? readCellData(source) : Status();
}

Status SheetParser::readCellData(const Source &source)
{
    // m_rest holds the bytes libxml2 had beyond the '>' of the sheetData start tag.
    QByteArray buffer = std::move(m_rest);
    m_rest = QByteArray();
    qsizetype at = 0; // where the next row starts
    bool sourceDone = false;
    // Appends up to a piece from the source: its size, 0 at the end, -1 on failure.
    const auto readMore = [&source](QByteArray &into) {
        const qsizetype old = into.size();
        into.resize(old + kReadPiece);
        const qsizetype n = source(into.data() + old, kReadPiece);
        into.resize(old + std::max<qsizetype>(n, 0));
        return n;
    };
    for (;;) {
        // The pointers are taken again on every pass, since remove and resize may move the buffer.
        const char *p = buffer.constData() + at;
        const char *end = buffer.constData() + buffer.size();
        using Scan = RowScanner::Scan;
        Scan scan = Scan::Row;
        // Rows are scanned until something other than a whole row comes up. On More or Unusual, p
        // goes back to the row's start, so that row is scanned again whole or handed over whole;
        // on End, p stays past the sheetData end tag.
        while (scan == Scan::Row) {
            const char *row = p;
            scan = m_scanner.scan(p, end);
            if (scan == Scan::Row) {
                if (!m_cells.replay(m_scanner)) {
                    fail(m_cells.status());
                    return status();
                }
                ++m_scannedRows;
            } else if (scan != Scan::End) {
                p = row;
            }
        }
        at = p - buffer.constData();
        if (scan == Scan::End)
            break;
        // The rest goes to libxml2 when the row is unusual, when the source has ended mid-row
        // (libxml2 then reports the truncation), or when the unfinished row is over 16 MiB.
        if (scan == Scan::Unusual || sourceDone || buffer.size() - at > kMaxRowBytes)
            return fallBack(buffer.mid(at), source);
        // Consumed rows are dropped so that the buffer holds only the unfinished row before more
        // is appended.
        buffer.remove(0, at);
        at = 0;
        const qsizetype n = readMore(buffer);
        if (n < 0)
            return Status(ErrorCode::DamagedFile, partName() + QLatin1String(": unreadable"));
        sourceDone = n == 0;
    }
    // What follows the cell data is kept as it came, and must be well-formed with the head.
    m_record.tail = buffer.mid(at);
    for (qsizetype n = 1; n != 0;) {
        n = readMore(m_record.tail);
        if (n < 0)
            return Status(ErrorCode::DamagedFile, partName() + QLatin1String(": unreadable"));
    }
    // The state is left as endElement leaves it when libxml2 reaches the sheetData end tag.
    m_tailDone = true;
    m_phase = Phase::Tail;
    m_depth = 1;
    // The rows were checked by the scanner, so only head, an empty sheetData and tail are checked
    // here, as one document.
    return checkWellFormed(m_record.head + "<sheetData/>" + m_record.tail, partName());
}

// libxml2 reads the rest of the part, from the start of a row, inside the worksheet start tag
// as it came and a sheetData start tag.
Status SheetParser::fallBack(const QByteArray &rest, const Source &source)
{
    // The lead is a UTF-8 declaration, the worksheet start tag sliced from the head, a sheetData
    // start tag, and then the bytes from the row's start. It is served first, and after it the
    // source goes on from where the scanning stopped.
    const QByteArray lead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                            m_record.head.mid(m_rootStart, m_rootEnd - m_rootStart) +
                            "<sheetData>" + rest;
    qsizetype served = 0;
    const Source chained = [&](char *buffer, qsizetype capacity) -> qsizetype {
        if (served < lead.size()) {
            const qsizetype n = std::min(capacity, lead.size() - served);
            std::memcpy(buffer, lead.constData() + served, size_t(n));
            served += n;
            return n;
        }
        return source(buffer, capacity);
    };
    m_handedOver = false;
    // The lead opens the worksheet again, so the depth starts over.
    m_depth = 0;
    return parse(chained);
}

// The head is cut out of what came before the cell data; the tail is what the parser holds
// beyond the end of the cell data, and every byte after.
void SheetParser::received(const char *data, qsizetype size)
{
    // In Head every byte is buffered, so offsets index m_pending directly, up to 64 MiB. Once the
    // tail has begun, later bytes extend it; in between nothing is kept.
    if (m_phase == Phase::Head) {
        if (m_pending.size() + size > kMaxHead) {
            fail(QStringLiteral("no sheetData"));
            return;
        }
        m_pending.append(data, size);
    } else if (m_tailDone) {
        m_record.tail.append(data, size);
    }
}

qsizetype SheetParser::tagStart(qint64 at) const
{
    // Inside a start tag the offset points at its '>' or '/', and '<' cannot appear in an
    // attribute value, so the last '<' before it opens the tag. It is -1 when the offset is out of
    // range.
    if (at < 0 || at >= m_pending.size())
        return -1;
    return m_pending.lastIndexOf('<', qsizetype(at));
}

void SheetParser::startElement(Name local, Name prefix, const char *uri,
                               const Namespaces &namespaces, const Attributes &attributes)
{
    ++m_depth;
    if (m_phase == Phase::Head)
        startHead(local, prefix, namespaces, attributes);
    else if (m_phase == Phase::Data &&
             !m_cells.start(m_depth, local, prefix, uri, namespaces, attributes))
        fail(m_cells.status());
}

void SheetParser::startHead(Name local, Name prefix, const Namespaces &namespaces,
                            const Attributes &attributes)
{
    const qint64 at = offset();
    if (m_depth == 1) {
        if (local != "worksheet") {
            fail(QStringLiteral("not a worksheet"));
            return;
        }
        // By default a new sheetViews would go right after the worksheet start tag; a later
        // sheetPr or dimension end moves this place.
        m_record.sheetViewsAt = qsizetype(at + 1);
        m_rootStart = tagStart(at);
        m_rootEnd = qsizetype(at + 1);
        // Prefixes declared on the worksheet are passed to the scanner, whose attributes with them
        // are plain.
        for (int i = 0; i < namespaces.count(); ++i) {
            if (!namespaces.prefix(i).empty())
                m_scanner.declarePrefix(bytes(namespaces.prefix(i)));
        }
        return;
    }
    if (m_depth == 2) {
        if (local == "sheetData") {
            const qsizetype start = tagStart(at);
            if (start < 0) {
                fail(QStringLiteral("sheetData"));
                return;
            }
            if (converted()) {
                // The head would be in the document's encoding and the rest in UTF-8.
                fail(QStringLiteral("not in UTF-8"));
                return;
            }
            // A '/' at the offset means a self-closing <sheetData/>.
            const bool empty = m_pending.at(qsizetype(at)) == '/';
            m_record.head = m_pending.left(start);
            m_pending = QByteArray();
            m_record.prefix = prefix.empty() ? QByteArray() : bytes(prefix.view()) + ':';
            // A dimension position at or past the sheetData tag does not lie inside the head, so
            // both of its ends are reset to -1.
            if (m_record.dimensionStart >= start)
                m_record.dimensionStart = m_record.dimensionEnd = -1;
            m_phase = Phase::Data;
            const std::string_view rest = unparsed();
            // The scanner takes over only on the first read, for a non-empty sheetData with no
            // prefix and no namespace declarations, when the root tag was found and libxml2's
            // remaining bytes begin with this tag's '>'. stop() then ends the parse, and read()
            // goes on to readCellData.
            if (m_mayHandOver && !empty && prefix.empty() && namespaces.count() == 0 &&
                m_rootStart >= 0 && !rest.empty() && rest.front() == '>') {
                m_rest = QByteArray(rest.data() + 1, qsizetype(rest.size() - 1));
                m_handedOver = true;
                stop();
            }
        } else if (local == "dimension") {
            m_record.dimensionName.clear();
            appendQualified(m_record.dimensionName, prefix.view(), local.view());
            m_record.dimensionStart = tagStart(at);
            // The end lies past "/>" for a self-closing tag, and past '>' otherwise.
            m_record.dimensionEnd = qsizetype(at) + (m_pending.at(qsizetype(at)) == '/' ? 2 : 1);
        } else if (local == "sheetViews") {
            m_inSheetViews = true;
            m_record.sheetViewsAt = -1; // there is one; never add another
        }
        return;
    }
    // Only the first sheetView is recorded.
    if (m_depth == 3 && m_inSheetViews && local == "sheetView" && m_record.sheetViewStart < 0) {
        m_record.sheetViewStart = tagStart(at);
        m_record.sheetViewSelfClosing = m_pending.at(qsizetype(at)) == '/';
        m_record.sheetViewEnd = qsizetype(at) + (m_record.sheetViewSelfClosing ? 2 : 1);
        QByteArray name;
        appendQualified(name, prefix.view(), local.view());
        m_record.sheetViewName = name;
        // Namespace declarations are kept as xmlns attributes, ahead of the ordinary ones.
        for (int i = 0; i < namespaces.count(); ++i) {
            QByteArray decl = "xmlns";
            if (!namespaces.prefix(i).empty())
                decl += ':' + bytes(namespaces.prefix(i));
            m_record.sheetViewAttributes.emplace_back(decl, bytes(namespaces.uri(i)));
        }
        for (int i = 0; i < attributes.count(); ++i) {
            QByteArray attr;
            appendQualified(attr, attributes.prefix(i), attributes.local(i));
            m_record.sheetViewAttributes.emplace_back(attr, bytes(attributes.value(i)));
            if (attributes.prefix(i).empty() && attributes.local(i) == "rightToLeft") {
                const std::string_view v = trimmed(attributes.value(i));
                // After trimming, only "1" or "true" count as right to left.
                m_record.rightToLeft = v == "1" || v == "true";
            }
        }
    }
}

void SheetParser::characters(const char *text, int length)
{
    m_cells.characters(text, length);
}

void SheetParser::endElement(Name local, Name)
{
    if (m_phase == Phase::Head) {
        if (m_depth == 2) {
            if (local == "sheetPr" || local == "dimension") {
                // Inside endElement the offset is just past the end tag. No place is kept once a
                // sheetViews exists, since it is then -1.
                if (m_record.sheetViewsAt >= 0)
                    m_record.sheetViewsAt = qsizetype(offset());
            } else if (local == "sheetViews") {
                m_inSheetViews = false;
            }
        }
    } else if (m_phase == Phase::Data) {
        if (m_depth == 2) {
            if (local == "sheetData") {
                const std::string_view rest = unparsed();
                // The tail begins with the bytes libxml2 already holds; received() appends the
                // later ones now that m_tailDone is set.
                m_record.tail = QByteArray(rest.data(), qsizetype(rest.size()));
                m_tailDone = true;
                m_phase = Phase::Tail;
            }
        } else if (!m_cells.end(m_depth, local)) {
            fail(m_cells.status());
        }
    }
    --m_depth;
}

} // namespace spreadsheet::xlsx
