#pragma once

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <functional>
#include <type_traits>

// Work too long for the user-interface thread: it runs on a pooled thread while the event loop
// goes on here, so the windows still paint, and a timer may say that the work is taking long.
// The one way the windows run work off their thread (docs/threads.md): the component's
// SideJobs join by blocking, which would freeze the windows, so here Qt's pool hands the end
// of the work to the event loop instead. The work gets what it needs by value and touches no
// widget and no workbook bound to the windows; its result is theirs once run() returns.
namespace BackgroundTask {
// Runs `work` on a pooled thread and returns its result once it ends, the event loop running
// meanwhile. When the work lasts longer than `patience`, `takingLong` runs once, here.
template <typename Work>
std::invoke_result_t<Work> run(Work work, std::chrono::milliseconds patience = {},
                               const std::function<void()> &takingLong = {})
{
    using Result = std::invoke_result_t<Work>;
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &loop, &QEventLoop::quit);
    QTimer notice;
    notice.setSingleShot(true);
    if (takingLong)
        QObject::connect(&notice, &QTimer::timeout, takingLong);
    watcher.setFuture(QtConcurrent::run(std::move(work)));
    if (takingLong)
        notice.start(patience);
    if (!watcher.isFinished())
        loop.exec();
    notice.stop();
    return watcher.future().takeResult();
}
} // namespace BackgroundTask
