#include "platform/Services.h"

#include <QDir>

namespace platform {

QString Paths::tempDir() const { return workRoot + QDir::separator() + "TEMP" + QDir::separator(); }
QString Paths::outDir() const { return workRoot + QDir::separator() + "OUT" + QDir::separator(); }

} // namespace platform
