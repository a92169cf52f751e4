/*
 * Interns texts: intern() looks a text up in the hash and appends it only when it is new, so equal
 * texts share one index, while add() always appends.
 */
#include "spreadsheet/model/StringPool.h"

namespace spreadsheet {

quint32 StringPool::intern(const QString &text)
{
    const auto it = m_index.constFind(text);
    if (it != m_index.cend())
        return it.value();
    const auto index = quint32(m_strings.size());
    m_strings.push_back(text);
    m_index.insert(text, index);
    return index;
}

quint32 StringPool::add(const QString &text)
{
    const auto index = quint32(m_strings.size());
    m_strings.push_back(text);
    return index;
}

} // namespace spreadsheet
