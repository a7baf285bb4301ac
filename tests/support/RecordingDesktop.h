#pragma once

#include "platform/Desktop.h"

#include <QDateTime>
#include <QStringList>

namespace testsupport {

// Records what would have been handed to the desktop; answers `accepts`.
class RecordingDesktop : public platform::Desktop {
public:
    bool open(const QString& target) override
    {
        opened << target;
        return accepts;
    }

    QStringList opened;
    bool accepts = true;
};

// Counts the clipboard wipes.
class RecordingClipboard : public platform::Clipboard {
public:
    void clear() override { ++clears; }

    int clears = 0;
};

// A clock that shows what the test sets.
class FixedClock : public platform::Clock {
public:
    explicit FixedClock(QDateTime time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))
        : time(std::move(time))
    {
    }
    QDateTime now() const override { return time; }
    void advanceSeconds(int seconds) { time = time.addSecs(seconds); }

    QDateTime time;
};

} // namespace testsupport
