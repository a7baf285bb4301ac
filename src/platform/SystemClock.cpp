#include "platform/SystemClock.h"

namespace platform {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

} // namespace platform
