#pragma once

#include "spreadsheet/base/Error.h"
#include "spreadsheet/base/ProgressMeter.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

namespace spreadsheet::io {

// Checks the bytes as they were read back from the new file (the caller decrypts and parses
// them); a failed status stops the save.
using SaveVerifier = std::function<Status(const QByteArray &writtenBack)>;

// The device the bytes pass through on their way into the temporary file. The default writes
// to the file itself; a test substitutes one that fails part way, as a full disk does.
using SaveDeviceFactory = std::function<std::unique_ptr<QIODevice>(QFileDevice &temporaryFile)>;

// Replaces the file at path with bytes, all or nothing: the bytes go to a temporary file in
// the same folder, which is flushed to disk, read back and verified, and only then renamed
// over the old file; the folder is flushed after. On any failure the temporary file is
// removed, the old file stays as it was, and the answer is SaveFailed with the reason.
// A symbolic link at path stays a link: the file it points to is replaced.
Status saveAtomically(const QString &path, const QByteArray &bytes, const SaveVerifier &verify);
// Progress, told as the bytes are written, goes to 1 before the read-back and the check.
Status saveAtomically(const QString &path, const QByteArray &bytes, const SaveVerifier &verify,
                      const SaveDeviceFactory &device, const StepProgress &progress = {});

// The moments of a save that a crash may fall between, in their order.
enum class SaveStep
{
    Written,     // every byte is in the temporary file, not yet flushed
    Flushed,     // the temporary file is on the disk, not yet renamed
    Renamed,     // the new file stands in the old one's place, its folder not yet flushed
    JournalReset // the save is done and the workbook's recovery journal emptied
};

// Tests only: called as a save of the file at path reaches each step, so that a test can kill
// the process there.
using SaveStepHook = std::function<void(SaveStep step, const QString &path)>;
void setSaveStepHookForTests(SaveStepHook hook);
// Tells the hook, if one is set, that the save of path reached step.
void reachedSaveStep(SaveStep step, const QString &path);

// Whether a save could replace the file at path: ReadOnlyFile (detail: the path) when the file
// is marked read-only or its folder takes no new file, as on a read-only medium.
Status checkReplaceable(const QString &path);

// Removes the temporary files that saves of the file at path left behind when the process was
// killed part way (as large as the file itself): hidden files beside it, named after it, of
// exactly the pattern a save uses. The file, its journals and anything else stay. Only while
// no other process may be saving the file, that is while holding its one-writer lock; a
// leftover that cannot be removed stays. Answers how many were removed.
int removeLeftoverTemporaries(const QString &path);

} // namespace spreadsheet::io
