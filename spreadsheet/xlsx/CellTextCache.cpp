/*
 * Maps cell text bytes to string pool indexes through an open-addressing table of 32-byte slots. A
 * slot holds a nonzero hash tag, the index, and the text: inline up to 23 bytes, otherwise an
 * offset and length into m_bytes. A text missing from the table is decoded and interned in the
 * pool once. The table doubles when it is more than two-thirds full.
 */
#include "spreadsheet/xlsx/CellTextCache.h"

#include "spreadsheet/model/StringPool.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <cstring>

namespace spreadsheet::xlsx {

namespace {

// Past this many bytes of long texts the cache stops taking new ones: a sheet of distinct texts
// gains nothing from it.
constexpr size_t kMaxBytes = size_t(256) << 20;

quint64 mix(quint64 h, quint64 v)
{
    // The xor-shift after the multiply folds high bits down, so the low bits used as a slot index
    // depend on every input byte.
    h ^= v;
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

} // namespace

quint64 CellTextCache::hashOf(std::string_view bytes)
{
    // The tail is zero-padded, so "ab" and "ab\0" mix the same last word; seeding with the length
    // keeps their hashes apart.
    quint64 h = bytes.size();
    const char *p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = mix(h, v);
    }
    if (n > 0) {
        quint64 v = 0;
        std::memcpy(&v, p, n);
        h = mix(h, v);
    }
    return h;
}

std::string_view CellTextCache::textOf(const Slot &s) const
{
    if (s.length != kLong)
        return {s.bytes, s.length};
    // The offset and length sit at an unaligned place in the slot, so they are copied out rather
    // than read in place.
    quint32 at[2];
    std::memcpy(at, s.bytes, sizeof at);
    return {m_bytes.data() + at[0], at[1]};
}

quint32 CellTextCache::intern(std::string_view utf8)
{
    // 1024 slots, a power of two, so masking the hash gives the start of the probe.
    if (m_slots.empty())
        m_slots.resize(1024);
    const quint64 h = hashOf(utf8);
    const quint32 tag = tagOf(h);
    const size_t mask = m_slots.size() - 1;
    size_t i = size_t(h) & mask;
    for (; m_slots[i].tag != 0; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.tag != tag)
            continue;
        if (s.length == utf8.size() ? std::memcmp(s.bytes, utf8.data(), utf8.size()) == 0
                                    : s.length == kLong && textOf(s) == utf8)
            return s.index;
    }
    // The probe stopped at the first empty slot on its path, which is where the new text goes.
    const quint32 index = m_strings.intern(XmlText::decodeCellText(utf8));
    Slot &s = m_slots[i];
    if (utf8.size() <= kShort) {
        s.length = quint8(utf8.size());
        std::memcpy(s.bytes, utf8.data(), utf8.size());
    } else {
        // Over the cap, the index is returned but the slot stays empty, so this text goes to the
        // pool again each time it is met.
        if (m_bytes.size() + utf8.size() > kMaxBytes)
            return index;
        const quint32 at[2] = {quint32(m_bytes.size()), quint32(utf8.size())};
        m_bytes.append(utf8);
        s.length = kLong;
        std::memcpy(s.bytes, at, sizeof at);
    }
    s.tag = tag;
    s.index = index;
    // From 1024 slots, the 683rd text triggers growth: 683×3 = 2049 > 2048.
    if (++m_count * 3 > m_slots.size() * 2)
        grow();
    return index;
}

void CellTextCache::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &s : old) {
        if (s.tag == 0)
            continue;
        // No hash is stored, so it is recomputed from the text. The tag stays valid because it
        // comes from the same hash.
        size_t i = size_t(hashOf(textOf(s))) & mask;
        while (m_slots[i].tag != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

} // namespace spreadsheet::xlsx
