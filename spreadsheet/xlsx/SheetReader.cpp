#include "spreadsheet/xlsx/SheetReader.h"

#include "spreadsheet/CellAddress.h"
#include "spreadsheet/StringPool.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace spreadsheet::xlsx {

namespace {

// What may come before the cell data: column widths, views, sheet properties. Far less in practice.
constexpr qsizetype kMaxHead = 64 << 20;

std::string_view trimmed(std::string_view s)
{
    if (!s.empty() && s.front() > ' ' && s.back() > ' ')
        return s;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

template <typename T> bool parseUnsigned(std::string_view s, T &out)
{
    s = trimmed(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool parseDouble(std::string_view s, double &out)
{
    s = trimmed(s);
    // Most cells of a stock workbook hold whole numbers: read exactly without the general parser.
    if (!s.empty() && s.size() <= 15) {
        const bool negative = s.front() == '-';
        quint64 n = 0;
        size_t i = negative ? 1 : 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            n = n * 10 + quint64(s[i] - '0');
        if (i == s.size() && s.size() > (negative ? 1u : 0u)) {
            out = negative ? -double(n) : double(n);
            return true;
        }
    }
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

// "B12" -> column 2, row 12, within the sheet's bounds.
bool parseCellRef(std::string_view s, int &row, int &column)
{
    size_t i = 0;
    int c = 0;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        c = c * 26 + (ch - 'A' + 1);
        if (c > kMaxColumns)
            return false;
    }
    if (i == 0 || i == s.size())
        return false;
    int r = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        r = r * 10 + (s[i] - '0');
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = r;
    column = c;
    return true;
}

std::optional<double> isoDateSerial(std::string_view s)
{
    const QString text = QString::fromLatin1(trimmed(s).data(), qsizetype(trimmed(s).size()));
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        at = QDateTime(day, QTime(0, 0), Qt::UTC);
    }
    at.setTimeSpec(Qt::UTC);
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return double(epoch.msecsTo(at)) / 86400000.0;
}

void appendQualified(QByteArray &out, std::string_view prefix, std::string_view local)
{
    if (!prefix.empty()) {
        out.append(prefix.data(), qsizetype(prefix.size()));
        out.append(':');
    }
    out.append(local.data(), qsizetype(local.size()));
}

QByteArray bytes(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

SheetReader::SheetReader(QString partName, Worksheet &sheet, StringPool &strings,
                         const std::vector<quint32> &sharedStrings, Package::Sheet &record,
                         Budget &budget)
    : SaxParser(std::move(partName)), m_sheet(sheet), m_strings(strings),
      m_sharedStrings(sharedStrings), m_record(record), m_budget(budget)
{
    m_value.reserve(64);
}

SheetReader::~SheetReader()
{
    if (m_storeQueue)
        m_storeQueue->abort();
    if (m_storer.joinable())
        m_storer.join();
}

namespace {

constexpr qsizetype kBatchCells = 8192;

} // namespace

void SheetReader::store(int row, int column, const CellSlot &slot)
{
    if (!m_batchCells || m_batchCount == kBatchCells)
        flushBatch();
    m_batchCells[m_batchCount++] = {row, column, slot};
}

// Hands a full batch to the storing thread (started with the first full one) and takes an
// empty buffer back, sized for a batch.
void SheetReader::flushBatch()
{
    if (m_batchCount > 0) {
        m_batch.resize(m_batchCount * qsizetype(sizeof(StoredCell)));
        if (!m_storeQueue) {
            m_storeQueue = std::make_unique<ChunkQueue>(4);
            m_storer = std::thread([this] {
                while (QByteArray *batch = m_storeQueue->pop()) {
                    storeBatch(*batch);
                    m_storeQueue->release(batch);
                }
            });
        }
        if (QByteArray *free = m_storeQueue->acquire()) {
            std::swap(*free, m_batch); // the emptied buffer comes back with its capacity
            m_storeQueue->push(free);
        }
    }
    m_batch.resize(kBatchCells * qsizetype(sizeof(StoredCell)));
    m_batchCells = reinterpret_cast<StoredCell *>(m_batch.data());
    m_batchCount = 0;
}

void SheetReader::storeBatch(const QByteArray &batch)
{
    const auto *cells = reinterpret_cast<const StoredCell *>(batch.constData());
    const qsizetype n = batch.size() / qsizetype(sizeof(StoredCell));
    for (qsizetype i = 0; i < n; ++i)
        m_sheet.loadSlot(cells[i].row, cells[i].column, cells[i].slot);
}

Status SheetReader::storeRest()
{
    m_batch.resize(m_batchCount * qsizetype(sizeof(StoredCell)));
    if (m_storeQueue) {
        if (!m_batch.isEmpty()) {
            if (QByteArray *free = m_storeQueue->acquire()) {
                std::swap(*free, m_batch);
                m_storeQueue->push(free);
            }
        }
        m_storeQueue->finish();
        m_storer.join();
        m_storeQueue.reset();
    } else {
        storeBatch(m_batch);
    }
    m_batchCells = nullptr;
    m_batchCount = 0;
    m_batch = QByteArray();
    for (Formula &f : m_formulas)
        m_sheet.loadFormula(f.row, f.column, std::move(f.xml));
    m_formulas.clear();
    return {};
}

Status SheetReader::read(const Source &source)
{
    m_mayHandOver = true;
    if (Status s = parse(source); !s)
        return s;
    if (m_handedOver) {
        if (Status s = readCellData(source); !s)
            return s;
    }
    return complete();
}

namespace {

// A row longer than this without its end goes to libxml2, which streams.
constexpr qsizetype kMaxRowBytes = 16 << 20;
constexpr qsizetype kReadPiece = 256 << 10;

bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && blank(*p))
        ++p;
    return p;
}

// Whether the bytes at p spell `word`: Yes, No, or not enough bytes to tell.
enum class Match
{
    Yes,
    No,
    Short
};

Match matches(const char *p, const char *end, std::string_view word)
{
    for (const char c : word) { // short words: a call to memcmp costs more
        if (p == end)
            return Match::Short;
        if (*p++ != c)
            return Match::No;
    }
    return Match::Yes;
}

// An end tag "</name" followed by blanks and '>': at moves past it.
Match endTag(const char *&at, const char *end, std::string_view name)
{
    const char *p = at;
    if (end - p < 2)
        return Match::Short;
    if (p[0] != '<' || p[1] != '/')
        return Match::No;
    p += 2;
    const Match m = matches(p, end, name);
    if (m != Match::Yes)
        return m;
    p = skipBlanks(p + name.size(), end);
    if (p == end)
        return Match::Short;
    if (*p != '>')
        return Match::No;
    at = p + 1;
    return Match::Yes;
}

bool nameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool nameChar(char c)
{
    return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Bytes that a value or attribute may hold as they are: printable ASCII but for the markup and
// reference characters (and ']', so that "]]>" never needs a look); tab and line feed in text.
struct PlainBytes
{
    bool text[256] = {};
    bool attribute[256] = {};
    constexpr PlainBytes()
    {
        for (int c = 0x20; c < 0x7f; ++c)
            text[c] = attribute[c] = c != '<' && c != '&' && c != ']';
        text[int('\t')] = text[int('\n')] = true;
        attribute[int('"')] = attribute[int('\'')] = false;
    }
};
constexpr PlainBytes kPlain;

} // namespace

Status SheetReader::readCellData(const Source &source)
{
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
        const char *p = buffer.constData() + at;
        const char *end = buffer.constData() + buffer.size();
        Scan scan = Scan::Row;
        while (scan == Scan::Row) {
            const char *row = p;
            scan = scanRow(p, end);
            if (scan == Scan::Row) {
                replayRow();
                if (failed())
                    return status();
            } else if (scan != Scan::End) {
                p = row;
            }
        }
        at = p - buffer.constData();
        if (scan == Scan::End)
            break;
        if (scan == Scan::Unusual || sourceDone || buffer.size() - at > kMaxRowBytes)
            return fallBack(buffer.mid(at), source);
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
    m_tailDone = true;
    m_phase = Phase::Tail;
    m_depth = 1;
    return checkWellFormed(m_record.head + "<sheetData/>" + m_record.tail, partName());
}

// One row and its cells, or the end of the cell data. The row's events are recorded, to be
// replayed only once the whole row proved plain.
SheetReader::Scan SheetReader::scanRow(const char *&at, const char *end)
{
    m_events.clear();
    m_slots.clear();
    // What the scan stops for when a tag is not there: more bytes, or libxml2.
    const auto stoppedBy = [](Match m) { return m == Match::Short ? Scan::More : Scan::Unusual; };
    const char *p = skipBlanks(at, end);
    if (end - p < 2)
        return Scan::More;
    if (*p != '<')
        return Scan::Unusual;
    if (p[1] == '/') {
        if (const Match m = endTag(p, end, "sheetData"); m != Match::Yes)
            return stoppedBy(m);
        at = p;
        return Scan::End;
    }
    auto startTag = [&](std::string_view name) {
        const Match m = matches(p + 1, end, name);
        if (m != Match::Yes)
            return m;
        const char *after = p + 1 + name.size();
        if (after == end)
            return Match::Short;
        return blank(*after) || *after == '>' || *after == '/' ? Match::Yes : Match::No;
    };
    if (const Match m = startTag("row"); m != Match::Yes)
        return stoppedBy(m);
    p += 4;
    bool selfClosing = false;
    if (Scan s = scanAttributes(p, end, Event::StartRow, selfClosing); s != Scan::Row)
        return s;
    if (selfClosing) {
        m_events.push_back({Event::EndRow});
        at = p;
        return Scan::Row;
    }
    for (;;) {
        p = skipBlanks(p, end);
        if (end - p < 2)
            return Scan::More;
        if (p[0] != '<')
            return Scan::Unusual;
        if (p[1] == '/') {
            if (const Match m = endTag(p, end, "row"); m != Match::Yes)
                return stoppedBy(m);
            m_events.push_back({Event::EndRow});
            at = p;
            return Scan::Row;
        }
        if (const Match m = startTag("c"); m != Match::Yes)
            return stoppedBy(m);
        p += 2;
        if (Scan s = scanAttributes(p, end, Event::StartCell, selfClosing); s != Scan::Row)
            return s;
        if (selfClosing) {
            m_events.push_back({Event::EndCell});
            continue;
        }
        for (;;) {
            p = skipBlanks(p, end);
            if (end - p < 4)
                return Scan::More;
            if (p[0] != '<')
                return Scan::Unusual;
            if (p[1] == '/') {
                if (const Match m = endTag(p, end, "c"); m != Match::Yes)
                    return stoppedBy(m);
                m_events.push_back({Event::EndCell});
                break;
            }
            if (p[1] != 'v')
                return Scan::Unusual;
            if (p[2] == '/' && p[3] == '>') {
                m_events.push_back({Event::StartValue});
                m_events.push_back({Event::EndValue});
                p += 4;
                continue;
            }
            if (p[2] != '>')
                return Scan::Unusual;
            const char *text = p + 3;
            const auto *close =
                static_cast<const char *>(std::memchr(text, '<', size_t(end - text)));
            if (!close)
                return Scan::More;
            for (const char *t = text; t < close; ++t) {
                if (!kPlain.text[static_cast<unsigned char>(*t)])
                    return Scan::Unusual;
            }
            p = close;
            if (const Match m = endTag(p, end, "v"); m != Match::Yes)
                return stoppedBy(m);
            m_events.push_back({Event::StartValue});
            if (close > text)
                m_events.push_back({Event::Text, 0, int(close - text), text});
            m_events.push_back({Event::EndValue});
        }
    }
}

// The attributes of a start tag up to its '>' or "/>": unprefixed or with a prefix declared on
// the worksheet, values without references or line breaks, no name twice.
SheetReader::Scan SheetReader::scanAttributes(const char *&at, const char *end, Event::Kind kind,
                                              bool &selfClosing)
{
    const char *p = at;
    Event event{kind, int(m_slots.size() / 5), 0};
    for (;;) {
        const char *name = skipBlanks(p, end);
        if (name == end)
            return Scan::More;
        if (*name == '>' || *name == '/') {
            if (*name == '/') {
                if (name + 1 == end)
                    return Scan::More;
                if (name[1] != '>')
                    return Scan::Unusual;
            }
            selfClosing = *name == '/';
            at = name + (selfClosing ? 2 : 1);
            m_events.push_back(event);
            return Scan::Row;
        }
        if (name == p || !nameStart(*name))
            return Scan::Unusual;
        const char *colon = nullptr;
        p = name + 1;
        for (; p < end && (nameChar(*p) || *p == ':'); ++p) {
            if (*p == ':') {
                if (colon)
                    return Scan::Unusual;
                colon = p;
            }
        }
        const char *nameEnd = p;
        p = skipBlanks(p, end);
        if (p == end)
            return Scan::More;
        if (*p != '=')
            return Scan::Unusual;
        p = skipBlanks(p + 1, end);
        if (p == end)
            return Scan::More;
        if (*p != '"' && *p != '\'')
            return Scan::Unusual;
        const char *value = p + 1;
        const auto *close = static_cast<const char *>(std::memchr(value, *p, size_t(end - value)));
        if (!close)
            return Scan::More;
        for (const char *v = value; v < close; ++v) {
            if (!kPlain.attribute[static_cast<unsigned char>(*v)])
                return Scan::Unusual;
        }
        p = close + 1;

        const unsigned char *local = nullptr, *prefix = nullptr;
        if (colon) {
            if (colon + 1 == nameEnd || !nameStart(colon[1]))
                return Scan::Unusual;
            const QByteArrayView declared(name, colon - name);
            if (std::none_of(m_rootPrefixes.begin(), m_rootPrefixes.end(),
                             [&](const QByteArray &d) { return d == declared; }))
                return Scan::Unusual; // xmlns, xml, or undeclared
            prefix = internName(name, colon);
            local = internName(colon + 1, nameEnd);
        } else {
            if (QByteArrayView(name, nameEnd - name) == QByteArrayView("xmlns"))
                return Scan::Unusual;
            local = internName(name, nameEnd);
        }
        for (size_t i = size_t(event.first) * 5; i < m_slots.size(); i += 5) {
            if (m_slots[i] == local && m_slots[i + 1] == prefix)
                return Scan::Unusual; // libxml2 says why
        }
        const auto *v = reinterpret_cast<const unsigned char *>(value);
        m_slots.insert(m_slots.end(), {local, prefix, nullptr, v, v + (close - value)});
        ++event.count;
    }
}

const unsigned char *SheetReader::internName(const char *begin, const char *end)
{
    const qsizetype size = end - begin;
    for (const QByteArray &n : m_names) {
        if (n.size() == size && std::equal(begin, end, n.constData()))
            return reinterpret_cast<const unsigned char *>(n.constData());
    }
    m_names.emplace_back(begin, size); // a QByteArray ends in a NUL
    return reinterpret_cast<const unsigned char *>(m_names.back().constData());
}

void SheetReader::replayRow()
{
    static const auto *const row = reinterpret_cast<const unsigned char *>("row");
    static const auto *const cell = reinterpret_cast<const unsigned char *>("c");
    static const auto *const value = reinterpret_cast<const unsigned char *>("v");
    const Namespaces none(0, nullptr);
    const Name noPrefix(nullptr);
    for (const Event &e : m_events) {
        if (failed())
            return;
        switch (e.kind) {
        case Event::StartRow:
        case Event::StartCell:
            startElement(Name(e.kind == Event::StartRow ? row : cell), noPrefix, nullptr, none,
                         Attributes(e.count, m_slots.data() + 5 * e.first));
            break;
        case Event::StartValue:
            startElement(Name(value), noPrefix, nullptr, none, Attributes(0, nullptr));
            break;
        case Event::Text:
            characters(e.text, e.count);
            break;
        case Event::EndRow:
            endElement(Name(row), noPrefix);
            break;
        case Event::EndCell:
            endElement(Name(cell), noPrefix);
            break;
        case Event::EndValue:
            endElement(Name(value), noPrefix);
            break;
        }
    }
}

// libxml2 reads the rest of the part, from the start of a row, inside the worksheet start tag
// as it came and a sheetData start tag.
Status SheetReader::fallBack(const QByteArray &rest, const Source &source)
{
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
    m_depth = 0;
    return parse(chained);
}

Status SheetReader::read(const char *data, qsizetype size)
{
    return feed(data, size);
}

Status SheetReader::end()
{
    if (Status s = finish(); !s)
        return s;
    return complete();
}

Status SheetReader::complete()
{
    if (!m_tailDone)
        return Status(ErrorCode::DamagedFile, partName() + QLatin1String(": no sheetData"));
    if (Status s = storeRest(); !s)
        return s;
    if (!std::is_sorted(m_record.rowFormats.begin(), m_record.rowFormats.end(),
                        [](const auto &a, const auto &b) { return a.row < b.row; })) {
        std::stable_sort(m_record.rowFormats.begin(), m_record.rowFormats.end(),
                         [](const auto &a, const auto &b) { return a.row < b.row; });
    }
    return {};
}

// The head is cut out of what came before the cell data; the tail is what the parser holds
// beyond the end of the cell data, and every byte after.
void SheetReader::received(const char *data, qsizetype size)
{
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

qsizetype SheetReader::tagStart(qint64 at) const
{
    if (at < 0 || at >= m_pending.size())
        return -1;
    return m_pending.lastIndexOf('<', qsizetype(at));
}

void SheetReader::startElement(Name local, Name prefix, const char *, const Namespaces &namespaces,
                               const Attributes &attributes)
{
    ++m_depth;
    if (m_phase == Phase::Head) {
        startHead(local, prefix, namespaces, attributes);
        return;
    }
    if (m_phase == Phase::Tail)
        return;
    switch (m_depth) {
    case 3:
        if (local == "row")
            startRow(namespaces, attributes);
        return;
    case 4:
        if (m_inRow && local == "c")
            startCell(attributes);
        return;
    case 5:
        if (!m_inCell)
            return;
        if (local == "v") {
            m_value.clear();
            m_capture = &m_value;
            m_hasValue = true;
        } else if (local == "f") {
            startFormula(attributes);
        } else if (local == "is") {
            m_inline.clear();
            m_hasInline = true;
            m_inInline = true;
        }
        return;
    default:
        if (!m_inInline)
            return;
        if (local == "rPh")
            m_inPhonetic = true;
        else if (local == "t" && !m_inPhonetic)
            m_capture = &m_inline;
        return;
    }
}

void SheetReader::startHead(Name local, Name prefix, const Namespaces &namespaces,
                            const Attributes &attributes)
{
    const qint64 at = offset();
    if (m_depth == 1) {
        if (local != "worksheet") {
            fail(QStringLiteral("not a worksheet"));
            return;
        }
        m_record.sheetViewsAt = qsizetype(at + 1);
        m_rootStart = tagStart(at);
        m_rootEnd = qsizetype(at + 1);
        for (int i = 0; i < namespaces.count(); ++i) {
            if (!namespaces.prefix(i).empty())
                m_rootPrefixes.push_back(bytes(namespaces.prefix(i)));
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
            const bool empty = m_pending.at(qsizetype(at)) == '/';
            m_record.head = m_pending.left(start);
            m_pending = QByteArray();
            m_record.prefix = prefix.empty() ? QByteArray() : bytes(prefix.view()) + ':';
            if (m_record.dimensionStart >= start)
                m_record.dimensionStart = m_record.dimensionEnd = -1;
            m_phase = Phase::Data;
            const std::string_view rest = unparsed();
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
            m_record.dimensionEnd = qsizetype(at) + (m_pending.at(qsizetype(at)) == '/' ? 2 : 1);
        } else if (local == "sheetViews") {
            m_inSheetViews = true;
            m_record.sheetViewsAt = -1; // there is one; never add another
        }
        return;
    }
    if (m_depth == 3 && m_inSheetViews && local == "sheetView" && m_record.sheetViewStart < 0) {
        m_record.sheetViewStart = tagStart(at);
        m_record.sheetViewSelfClosing = m_pending.at(qsizetype(at)) == '/';
        m_record.sheetViewEnd = qsizetype(at) + (m_record.sheetViewSelfClosing ? 2 : 1);
        QByteArray name;
        appendQualified(name, prefix.view(), local.view());
        m_record.sheetViewName = name;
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
                m_record.rightToLeft = v == "1" || v == "true";
            }
        }
    }
}

void SheetReader::startRow(const Namespaces &namespaces, const Attributes &attributes)
{
    int row = m_row + 1;
    QByteArray kept;
    // A namespace declared on a row is kept with it, or its prefixed attributes would dangle.
    for (int i = 0; i < namespaces.count(); ++i) {
        kept.append(namespaces.prefix(i).empty() ? " xmlns=\"" : " xmlns:");
        if (!namespaces.prefix(i).empty()) {
            kept.append(bytes(namespaces.prefix(i)));
            kept.append("=\"");
        }
        XmlText::appendAttribute(kept, namespaces.uri(i));
        kept.append('"');
    }
    for (int i = 0; i < attributes.count(); ++i) {
        const std::string_view name = attributes.local(i);
        if (attributes.prefix(i).empty() && name == "r") {
            if (!parseUnsigned(attributes.value(i), row)) {
                fail(QStringLiteral("row number"));
                return;
            }
        } else if (attributes.prefix(i).empty() && name == "spans") {
            continue; // recomputed by readers; stale once cells change
        } else {
            kept.append(' ');
            appendQualified(kept, attributes.prefix(i), name);
            kept.append("=\"");
            XmlText::appendAttribute(kept, attributes.value(i));
            kept.append('"');
        }
    }
    if (row < 1 || row > kMaxRows) {
        fail(QStringLiteral("row %1 out of bounds").arg(row));
        return;
    }
    m_row = row;
    m_column = 0;
    m_inRow = true;
    if (!kept.isEmpty()) {
        auto &formats = m_record.rowFormats;
        if (!formats.empty() && formats.back().attributes == kept)
            kept = formats.back().attributes; // share the bytes of runs of equal rows
        formats.push_back({row, kept});
    }
}

void SheetReader::startCell(const Attributes &attributes)
{
    m_cellRow = m_row;
    m_cellColumn = m_column + 1;
    m_style = 0;
    m_type = CellType::Number;
    m_hasValue = m_hasInline = m_hasFormula = false;
    for (int i = 0; i < attributes.count(); ++i) {
        const std::string_view name = attributes.local(i);
        if (name.size() != 1 || !attributes.prefix(i).empty())
            continue;
        const std::string_view v = attributes.value(i);
        switch (name[0]) {
        case 'r':
            if (!parseCellRef(trimmed(v), m_cellRow, m_cellColumn)) {
                fail(QStringLiteral("cell reference"));
                return;
            }
            break;
        case 's':
            if (!parseUnsigned(v, m_style)) {
                fail(QStringLiteral("style index"));
                return;
            }
            break;
        case 't':
            if (v == "n")
                m_type = CellType::Number;
            else if (v == "s")
                m_type = CellType::Shared;
            else if (v == "b")
                m_type = CellType::Boolean;
            else if (v == "e")
                m_type = CellType::Error;
            else if (v == "str")
                m_type = CellType::FormulaText;
            else if (v == "inlineStr")
                m_type = CellType::Inline;
            else if (v == "d")
                m_type = CellType::Date;
            else {
                fail(QStringLiteral("cell type"));
                return;
            }
            break;
        default:
            break;
        }
    }
    if (m_cellColumn > kMaxColumns) {
        fail(QStringLiteral("column out of bounds"));
        return;
    }
    m_column = m_cellColumn;
    m_inCell = true;
}

void SheetReader::startFormula(const Attributes &attributes)
{
    m_hasFormula = true;
    m_inFormula = true;
    m_formulaHasText = false;
    m_formulaGroup = -1;
    bool shared = false, hasRef = false;
    m_formula = "<f";
    for (int i = 0; i < attributes.count(); ++i) {
        const std::string_view name = attributes.local(i);
        m_formula.append(' ');
        appendQualified(m_formula, attributes.prefix(i), name);
        m_formula.append("=\"");
        XmlText::appendAttribute(m_formula, attributes.value(i));
        m_formula.append('"');
        if (!attributes.prefix(i).empty())
            continue;
        if (name == "t")
            shared = trimmed(attributes.value(i)) == "shared";
        else if (name == "ref")
            hasRef = true;
        else if (name == "si" && !parseUnsigned(attributes.value(i), m_formulaGroup))
            m_formulaGroup = -1;
    }
    if (!shared)
        m_formulaGroup = -1;
    m_formulaMaster = shared && hasRef;
}

void SheetReader::characters(const char *text, int length)
{
    if (m_inFormula) {
        if (!m_formulaHasText) {
            m_formula.append('>');
            m_formulaHasText = true;
        }
        XmlText::appendEscaped(m_formula, std::string_view(text, size_t(length)));
    } else if (m_capture) {
        m_capture->append(text, size_t(length));
    }
}

void SheetReader::endElement(Name local, Name)
{
    if (m_phase == Phase::Head) {
        if (m_depth == 2) {
            if (local == "sheetPr" || local == "dimension") {
                if (m_record.sheetViewsAt >= 0)
                    m_record.sheetViewsAt = qsizetype(offset());
            } else if (local == "sheetViews") {
                m_inSheetViews = false;
            }
        }
    } else if (m_phase == Phase::Data) {
        switch (m_depth) {
        case 2:
            if (local == "sheetData") {
                const std::string_view rest = unparsed();
                m_record.tail = QByteArray(rest.data(), qsizetype(rest.size()));
                m_tailDone = true;
                m_phase = Phase::Tail;
            }
            break;
        case 3:
            m_inRow = false;
            break;
        case 4:
            if (m_inCell) {
                endCell();
                m_inCell = false;
            }
            break;
        case 5:
            m_capture = nullptr;
            if (m_inFormula) {
                m_formula.append(m_formulaHasText ? QByteArrayView("</f>") : QByteArrayView("/>"));
                m_inFormula = false;
            }
            m_inInline = false;
            break;
        default:
            if (m_inInline) {
                if (local == "rPh")
                    m_inPhonetic = false;
                else if (local == "t")
                    m_capture = nullptr;
            }
            break;
        }
    }
    --m_depth;
}

void SheetReader::endCell()
{
    CellSlot slot;
    slot.style = m_style;
    slot.hasFormula = m_hasFormula;
    // An empty <v/> (some writers give formulas one) holds nothing, except a formula's text.
    if (m_hasValue && m_type != CellType::FormulaText && trimmed(m_value).empty())
        m_hasValue = false;
    switch (m_type) {
    case CellType::Number:
        if (m_hasValue) {
            double n;
            if (!parseDouble(m_value, n)) {
                fail(QStringLiteral("number"));
                return;
            }
            slot.kind = CellSlot::Number;
            slot.number = n == 0 ? 0.0 : n;
        }
        break;
    case CellType::Shared:
        if (m_hasValue) {
            quint64 index;
            if (!parseUnsigned(m_value, index) || index >= m_sharedStrings.size()) {
                fail(QStringLiteral("shared string index"));
                return;
            }
            slot.kind = CellSlot::Text;
            slot.string = m_sharedStrings[size_t(index)];
        }
        break;
    case CellType::Boolean:
        if (m_hasValue) {
            const std::string_view v = trimmed(m_value);
            slot.kind = CellSlot::Boolean;
            slot.number = (v == "1" || v == "true") ? 1 : 0;
        }
        break;
    case CellType::Error:
        if (m_hasValue) {
            slot.kind = CellSlot::Error;
            slot.string = m_strings.intern(XmlText::decodeCellText(trimmed(m_value)));
        }
        break;
    case CellType::FormulaText:
        if (m_hasValue) {
            slot.kind = CellSlot::Text;
            slot.string = m_strings.intern(XmlText::decodeCellText(m_value));
        }
        break;
    case CellType::Inline:
        if (m_hasInline) {
            slot.kind = CellSlot::Text;
            slot.string = m_strings.intern(XmlText::decodeCellText(m_inline));
        }
        break;
    case CellType::Date:
        if (m_hasValue) {
            const auto serial = isoDateSerial(m_value);
            if (!serial) {
                fail(QStringLiteral("date"));
                return;
            }
            slot.kind = CellSlot::Number;
            slot.number = *serial;
        }
        break;
    }
    if (slot.isBlank())
        return;

    if (size_t(m_cellColumn) >= m_lastBand.size())
        m_lastBand.resize(size_t(m_cellColumn) + 1, -1);
    const int band = m_cellRow >> ColumnStore::kBlockBits;
    if (m_lastBand[size_t(m_cellColumn)] != band) {
        m_lastBand[size_t(m_cellColumn)] = band;
        --m_budget.blocks;
    }
    if (--m_budget.cells < 0 || m_budget.blocks < 0) {
        fail(QStringLiteral("more cells than a workbook may hold"));
        return;
    }

    store(m_cellRow, m_cellColumn, slot);
    if (m_hasFormula) {
        const quint64 key = (quint64(m_cellRow) << 16) | quint64(m_cellColumn);
        if (m_formulaGroup >= 0) {
            if (m_formulaMaster)
                m_record.sharedMasters.insert(m_formulaGroup, key);
            else
                m_record.sharedMembers.insert(key, m_formulaGroup);
        }
        m_formulas.push_back({m_cellRow, m_cellColumn, m_formula});
    }
}

} // namespace spreadsheet::xlsx
