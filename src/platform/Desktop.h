#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Hands files, folders and addresses to the desktop's own programs.
class Desktop {
public:
    virtual ~Desktop() = default;
    // `target` is a local path or a URL (http:, https:, tencent:, file:). Returns whether the
    // desktop accepted it; callers that need not react to a refusal may ignore it.
    virtual bool open(const QString& target) = 0;
    // Hands a local file to the desktop's program for its type. True only when a program took
    // it: a desktop that merely started its opener, which then found no program, says false.
    virtual bool openFile(const QString& path) { return open(path); }
};

// The desktop clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empties the system clipboard if it can; never reports.
    virtual void clear() = 0;
};

// The current local time, injectable so result names can be tested.
class Clock {
public:
    virtual ~Clock() = default;
    virtual class QDateTime now() const = 0;
};

} // namespace platform
