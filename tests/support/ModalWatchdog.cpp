/*
 * Polls every 20 ms for the active modal widget, passes each new one to the callback, and closes
 * any modal still open once the poll budget runs out.
 */
#include "support/ModalWatchdog.h"

#include <QApplication>
#include <QDialog>

namespace testsupport {

namespace {
constexpr int kPollMs = 20;
}

ModalWatchdog::ModalWatchdog(std::function<void(QWidget*)> act, int limitMs)
    : m_act(std::move(act))
    , m_remainingPolls(limitMs / kPollMs)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ModalWatchdog::poll);
    m_poll.start();
}

void ModalWatchdog::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // m_last stops the same widget from being handed over on every poll; a poll that finds a new
    // widget does not use up the budget.
    if (modal && modal != m_last) {
        m_last = modal;
        ++m_fired;
        m_act(modal);
        return;
    }
    if (--m_remainingPolls > 0)
        return;
    m_poll.stop();
    // Only a modal still open at the limit counts as a timeout; a QDialog is rejected and any
    // other widget is closed.
    if (modal) {
        m_timedOut = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

} // namespace testsupport
