#pragma once

#include <functional>

namespace spreadsheet {

// How far one step of a long operation has got, from 0 to 1, told on the thread that runs it.
using StepProgress = std::function<void(double done)>;

// Folds the steps of a long operation into one figure in thousandths for whoever watches it.
// The figure only rises, so steps may report out of step with one another without the watcher
// seeing it go back.
class ProgressMeter
{
public:
    using Watcher = std::function<void(int permille)>;
    static constexpr int kEnd = 1000;

    explicit ProgressMeter(Watcher watcher);

    // Passes the figure on when it is above the last one passed.
    void report(int permille);
    // A step that takes the figure from `from` to `to`.
    StepProgress step(int from, int to);

private:
    Watcher m_watcher;
    int m_last = -1;
};

} // namespace spreadsheet
