#pragma once

#include "platform/Desktop.h"

#include <QDateTime>

namespace platform {

// The machine's local time.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

} // namespace platform
