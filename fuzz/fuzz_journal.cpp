// The recovery journal read back: its header, the framing of its records (under a fixed key,
// the one the journal seeds were made with) and the record codec.
#include "FuzzInput.h"
#include "spreadsheet/recovery/JournalCipher.h"
#include "spreadsheet/recovery/JournalFormat.h"

using namespace spreadsheet::recovery;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static JournalCipher cipher(QByteArray(JournalCipher::KeySize, 'k'));
    const QByteArray bytes = fuzzBytes(data, size);
    if (const auto header = JournalFormat::parseHeader(bytes)) {
        (void)JournalFormat::keyFits(*header, cipher);
        const JournalRecords records = JournalFormat::readRecords(bytes, *header, cipher);
        FUZZ_CHECK(records.end >= JournalFormat::HeaderSize && records.end <= bytes.size());
        FUZZ_CHECK(records.brokenTail == (records.end < bytes.size()));
    }
    if (const auto entry = JournalEntry::decode(bytes)) {
        const QByteArray again = entry->encode();
        const auto back = JournalEntry::decode(again);
        FUZZ_CHECK(back.has_value() && back->encode() == again);
    }
    return 0;
}
