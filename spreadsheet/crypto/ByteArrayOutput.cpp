/*
 * Wraps a caller's QByteArray in a libgsf output class. create() makes an instance aimed at the
 * array, and libgsf keeps the position and calls writeBytes for each write, which grows the array
 * to fit. Seeking and closing have no work of their own.
 */
#include "spreadsheet/crypto/ByteArrayOutput.h"

#include <gsf/gsf-output.h>

#include <cstring>
#include <new>

namespace {

// The GsfOutput must stay the first member, because libgsf hands writeBytes a GsfOutput pointer
// that is cast back to this struct.
struct SpreadsheetByteArrayOutput
{
    GsfOutput output;
    QByteArray *target;
};

struct SpreadsheetByteArrayOutputClass
{
    GsfOutputClass outputClass;
};

G_DEFINE_TYPE(SpreadsheetByteArrayOutput, spreadsheet_byte_array_output, GSF_OUTPUT_TYPE)

gboolean writeBytes(GsfOutput *output, size_t count, const guint8 *data)
{
    QByteArray &target = *reinterpret_cast<SpreadsheetByteArrayOutput *>(output)->target;
    const gsf_off_t at = output->cur_offset;
    const gsf_off_t end = at + gsf_off_t(count);
    // Called from C: nothing may be thrown through libgsf.
    try {
        const qsizetype oldSize = target.size();
        if (end > oldSize) {
            // Writing 4 bytes at offset 20 into a 10-byte array resizes it to 24 and zeroes bytes
            // 10 to 19.
            target.resize(qsizetype(end));
            if (at > oldSize)
                memset(target.data() + oldSize, 0, size_t(at - oldSize));
        }
    } catch (const std::bad_alloc &) {
        // The error is recorded on the output, and the FALSE it returns makes this write fail.
        return gsf_output_set_error(output, 0, "out of memory");
    }
    if (count > 0)
        memcpy(target.data() + at, data, count);
    return TRUE;
}

// The base class keeps the position; any place is fine, a write there fills the gap with zeros.
gboolean seekTo(GsfOutput *, gsf_off_t, GSeekType)
{
    return TRUE;
}

// Nothing is buffered, so by close the array already holds every byte.
gboolean closeOutput(GsfOutput *)
{
    return TRUE;
}

void spreadsheet_byte_array_output_init(SpreadsheetByteArrayOutput *self)
{
    // Null until create() points it at the caller's array.
    self->target = nullptr;
}

void spreadsheet_byte_array_output_class_init(SpreadsheetByteArrayOutputClass *klass)
{
    GsfOutputClass *outputClass = &klass->outputClass;
    outputClass->Write = writeBytes;
    outputClass->Seek = seekTo;
    outputClass->Close = closeOutput;
}

} // namespace

namespace spreadsheet::crypto {

GsfOutput *ByteArrayOutput::create(QByteArray *target)
{
    auto *output = static_cast<SpreadsheetByteArrayOutput *>(
        g_object_new(spreadsheet_byte_array_output_get_type(), nullptr));
    output->target = target;
    return &output->output;
}

} // namespace spreadsheet::crypto
