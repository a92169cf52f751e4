/*
 * Parses a part's relationships XML with pugixml into Relationship records, resolving each
 * internal target to a part name relative to the source part while external targets stay as
 * written. Lookups scan the records in document order and return the first match. The static
 * helpers derive a part's .rels name and resolve relative targets.
 */
#include "spreadsheet/xlsx/Relationships.h"

#include "spreadsheet/xlsx/XmlTree.h"

#include <QUrl>
#include <pugixml.hpp>

namespace spreadsheet::xlsx {

std::optional<Relationships> Relationships::parse(const QByteArray &xml, const QString &sourcePart)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default))
        return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (!isElement(root, "Relationships"))
        return std::nullopt;
    Relationships out;
    for (const pugi::xml_node node : root.children()) {
        if (!isElement(node, "Relationship"))
            continue;
        Relationship r;
        r.id = QString::fromUtf8(node.attribute("Id").value());
        r.type = QString::fromUtf8(node.attribute("Type").value());
        // A missing TargetMode reads as empty, so the relationship counts as internal.
        r.external = QString::fromUtf8(node.attribute("TargetMode").value())
                         .compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
        const QString target = QString::fromUtf8(node.attribute("Target").value());
        r.target = r.external ? target : resolve(sourcePart, target);
        out.m_relationships.push_back(std::move(r));
    }
    return out;
}

const Relationships::Relationship *Relationships::byId(const QString &id) const
{
    for (const Relationship &r : m_relationships) {
        // With duplicate Ids the first in document order wins.
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

const Relationships::Relationship *Relationships::byKind(QLatin1String kind) const
{
    for (const Relationship &r : m_relationships) {
        if (isKind(r.type, kind))
            return &r;
    }
    return nullptr;
}

bool Relationships::isKind(const QString &type, QLatin1String kind)
{
    // The '/' check makes kind "sheet" not match ".../worksheet", while
    // ".../relationships/worksheet" matches "worksheet"; the size test keeps the index in range.
    return type.size() > kind.size() && type.endsWith(kind, Qt::CaseInsensitive) &&
           type[type.size() - kind.size() - 1] == u'/';
}

QString Relationships::partOf(const QString &sourcePart)
{
    // For "" lastIndexOf gives -1, so the folder is empty and the name is all of "", giving
    // "_rels/.rels".
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    return sourcePart.left(slash + 1) + QLatin1String("_rels/") + sourcePart.mid(slash + 1) +
           QLatin1String(".rels");
}

QString Relationships::resolve(const QString &sourcePart, const QString &target)
{
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    // The fragment is cut after decoding, so an encoded "%23" is cut too.
    if (const qsizetype cut = path.indexOf(u'#'); cut >= 0)
        path.truncate(cut);
    if (!path.startsWith(u'/'))
        path = sourcePart.left(sourcePart.lastIndexOf(u'/') + 1) + path;
    QStringList out;
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // A ".." above the package root is dropped: "../../a.xml" from "xl/b.xml" gives
            // "a.xml".
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.push_back(segment);
    }
    return out.join(u'/');
}

} // namespace spreadsheet::xlsx
