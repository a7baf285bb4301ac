/*
 * Keeps each page's canvas lined up with the tab control. Any move, resize, show or reparent
 * re-runs alignCanvas, which shifts the canvas by the page's offset inside its nearest QTabWidget
 * ancestor.
 */
#include "merge/panels/PageCanvas.h"

#include "merge/panels/Twips.h"

#include <QEvent>
#include <QTabWidget>

namespace panels {

PageCanvas::PageCanvas(QWidget* parent)
    : QWidget(parent)
    , m_canvas(new QWidget(this))
{
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(twipsRect(0, 0, tabControlWidthTwips, tabControlHeightTwips));
}

bool PageCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        alignCanvas();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void PageCanvas::alignCanvas()
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<QTabWidget*>(ancestor)) {
            // A page at (2, 30) in the tab control puts the canvas at (-2, -30).
            m_canvas->move(-mapTo(ancestor, QPoint(0, 0)));
            return;
        }
    }
    m_canvas->move(0, 0);
}

} // namespace panels
