#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// Drives the real modal dialogs that the code under test is about to open. Arm it before the call;
// `act` runs once for every modal widget that appears (it should accept or reject it). When the
// time limit is reached, a modal widget still open is rejected, so a test can never hang.
class ModalWatchdog : public QObject {
    Q_OBJECT
public:
    explicit ModalWatchdog(std::function<void(QWidget*)> act, int limitMs = 10000);

    int fired() const { return m_fired; }       // how many modal widgets `act` saw
    bool timedOut() const { return m_timedOut; }

private:
    void poll();

    std::function<void(QWidget*)> m_act;
    QTimer m_poll;
    QPointer<QWidget> m_last;
    int m_remainingPolls;
    int m_fired = 0;
    bool m_timedOut = false;
};

} // namespace testsupport
