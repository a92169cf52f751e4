#pragma once

#include <QString>
#include <cstring>
#include <pugixml.hpp>
#include <string>

// The small parts (content types, relationships, workbook, styles, core properties) are edited
// in place as a pugixml tree and written back otherwise as they came, which libxml2's tree API
// would bury in casts, frees and namespace records; pugixml reads no DTD and fetches nothing.
namespace spreadsheet::xlsx {

// Elements of a part read as a tree, by their local names: the prefix a writer chose for the
// namespace does not matter.
inline const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// "x:" for an element named "x:workbook", "" for "workbook".
inline std::string prefixOf(const pugi::xml_node &node)
{
    const char *colon = std::strrchr(node.name(), ':');
    return colon ? std::string(node.name(), size_t(colon - node.name() + 1)) : std::string();
}

inline bool isElement(const pugi::xml_node &node, const char *local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

// The first child element of that local name, or a null node.
inline pugi::xml_node child(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (isElement(n, local))
            return n;
    }
    return {};
}

// The r:id of a <sheet>, whatever the prefix of the relationships namespace.
inline QString relationshipIdOf(const pugi::xml_node &sheet)
{
    for (const pugi::xml_attribute a : sheet.attributes()) {
        const char *colon = std::strrchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return QString::fromUtf8(a.value());
    }
    return {};
}

// Reads a part into doc: false when it is empty, not well formed or its root is not rootName.
inline bool loadPart(pugi::xml_document &doc, const QByteArray &bytes, const char *rootName)
{
    return !bytes.isEmpty() &&
           doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default) &&
           isElement(doc.document_element(), rootName);
}

} // namespace spreadsheet::xlsx
