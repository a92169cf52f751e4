#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace spreadsheet::xlsx {

// The relationships of one package part (its .rels part) and the naming rules of parts.
class Relationships
{
public:
    struct Relationship
    {
        QString id;
        QString type;
        QString target; // resolved part name for internal targets
        bool external = false;
    };

    // nullopt when the XML does not parse.
    static std::optional<Relationships> parse(const QByteArray &xml, const QString &sourcePart);

    const std::vector<Relationship> &all() const { return m_relationships; }
    const Relationship *byId(const QString &id) const;
    // The first relationship whose type ends in "/" + kind ("officeDocument", "worksheet").
    const Relationship *byKind(QLatin1String kind) const;
    static bool isKind(const QString &type, QLatin1String kind);

    // "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" (the package) -> "_rels/.rels".
    static QString partOf(const QString &sourcePart);
    // A target relative to the source part's folder (or absolute) as a part name without the
    // leading slash, percent-decoded, with "." and ".." resolved.
    static QString resolve(const QString &sourcePart, const QString &target);

private:
    std::vector<Relationship> m_relationships;
};

} // namespace spreadsheet::xlsx
