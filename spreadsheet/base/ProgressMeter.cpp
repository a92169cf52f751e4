#include "spreadsheet/base/ProgressMeter.h"

#include <algorithm>
#include <cmath>

namespace spreadsheet {

ProgressMeter::ProgressMeter(Watcher watcher) : m_watcher(std::move(watcher)) {}

void ProgressMeter::report(int permille)
{
    permille = std::clamp(permille, 0, kEnd);
    if (!m_watcher || permille <= m_last)
        return;
    m_last = permille;
    m_watcher(permille);
}

StepProgress ProgressMeter::step(int from, int to)
{
    if (!m_watcher)
        return {};
    return [this, from, to](double done) {
        // NaN from a step with nothing to do counts as not started.
        const double clamped = done >= 0 ? std::min(done, 1.0) : 0.0;
        report(from + int(std::floor(clamped * (to - from))));
    };
}

} // namespace spreadsheet
