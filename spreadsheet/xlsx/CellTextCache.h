#pragma once

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::xlsx {

// The pool index of each cell text met in a worksheet part, by its bytes as the part spells
// them (UTF-8, references decoded). A movements sheet repeats its names, codes and dates on
// many rows: a text met before costs a hash of its bytes, not a conversion to UTF-16 and the
// pool's lookup.
class CellTextCache
{
public:
    explicit CellTextCache(StringPool &strings) : m_strings(strings) {}

    quint32 intern(std::string_view utf8);

private:
    // A short text is kept in its slot, so that finding it takes one cache line; a longer one
    // lies in m_bytes.
    static constexpr size_t kShort = 23;
    struct alignas(32) Slot
    {
        quint32 tag = 0; // the hash's high bits, never 0 in a used slot
        quint32 index = 0;
        quint8 length = 0; // kLong for a text in m_bytes
        char bytes[kShort] = {};
    };
    static constexpr quint8 kLong = 0xff;
    static_assert(sizeof(Slot) == 32);
    static quint64 hashOf(std::string_view bytes);
    static quint32 tagOf(quint64 hash) { return quint32(hash >> 32) | 1u; }
    std::string_view textOf(const Slot &s) const;
    void grow();

    StringPool &m_strings;
    std::vector<Slot> m_slots; // open addressing, a power of two long
    std::string m_bytes;       // the texts, one after another
    size_t m_count = 0;
};

} // namespace spreadsheet::xlsx
