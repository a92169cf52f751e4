#pragma once

#include <QByteArray>

typedef struct _GsfOutput GsfOutput;

namespace spreadsheet::crypto {

// A libgsf output that writes into a QByteArray, so that the compound file is built in the
// array the caller gets, without the copy out of libgsf's own memory output (for a 150 MB
// package that copy costs as much as the encryption).
class ByteArrayOutput
{
public:
    // A new output (one reference, for g_object_unref) writing into target, which must outlive
    // it. Writes go where the output's position is; seeking back overwrites.
    static GsfOutput *create(QByteArray *target);
};

} // namespace spreadsheet::crypto
