#pragma once

#include <cstring>
#include <pugixml.hpp>

namespace spreadsheet::xlsx {

// Elements of a part read as a tree, by their local names: the prefix a writer chose for the
// namespace does not matter.
inline const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The first child element of that local name, or a null node.
inline pugi::xml_node child(const pugi::xml_node &parent, const char *local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(localName(n.name()), local) == 0)
            return n;
    }
    return {};
}

} // namespace spreadsheet::xlsx
