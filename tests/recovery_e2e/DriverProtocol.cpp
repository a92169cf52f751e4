/*
 * Encodes and decodes the driver's tab-separated lines. escape turns backslash, tab, newline and
 * carriage return into backslash sequences, so a field can hold neither a separator nor a line
 * end. line joins escaped fields after the kind, and split reverses it.
 */
#include "DriverProtocol.h"

QString DriverProtocol::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DriverProtocol::unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the end of the text is kept as it is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        // Any other escaped character stands for itself, so a doubled backslash gives one.
        out += next == u't'   ? QChar(u'\t')
               : next == u'n' ? QChar(u'\n')
               : next == u'r' ? QChar(u'\r')
                              : next;
    }
    return out;
}

QString DriverProtocol::line(const QString &kind, const QStringList &fields)
{
    QString out = kind;
    for (const QString &field : fields)
        out += QLatin1Char('\t') + escape(field);
    return out + QLatin1Char('\n');
}

QStringList DriverProtocol::split(const QString &line)
{
    QString text = line;
    // Strips both LF and CRLF endings before splitting.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // Split before unescaping: an escaped tab is the text \t, so it never splits a field.
    QStringList parts = text.split(QLatin1Char('\t'));
    for (QString &part : parts)
        part = unescape(part);
    return parts;
}
