/*
 * Builds the about page: two buttons and a framed, underlined web-address label all open links
 * through openLink with addresses from the services' web settings, and a framed logo is painted at
 * run time to fit its label. A QLabel emits no click signal, so the page filters the label's mouse
 * releases and turns a left-button release inside it into Label9_Click.
 */
#include "workbench/AboutPage.h"

#include "merge/panels/Controls.h"
#include "merge/panels/Twips.h"
#include "workbench/LinkOpener.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace workbench {

using panels::addButton;
using panels::addFrame;
using panels::addLabel;

namespace {

// Paints at the given size, with h as the height. A rounded square inset at (8, 6) with side h -
// 12 holds a bold centred letter of h / 2 pixels, and the name text follows to its right at h / 3
// pixels. For h = 73 the square is 61 px and the letter 36 px.
QPixmap logoPicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = size.height();
    p.setBrush(QColor(0, 0, 192));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(8, 6, h - 12, h - 12), 8, 8);
    QFont mark;
    mark.setPixelSize(h / 2);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 6, h - 12, h - 12), Qt::AlignCenter, QStringLiteral("T"));
    QFont name;
    name.setPixelSize(h / 3);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(h + 4, 0, size.width() - h - 8, h), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Tolvane 软件  ·  OSKEL"));
    return picture;
}

// The program's own pointer over the web link: a small hand-drawn arrow with a globe.
QCursor linkCursor()
{
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(11, 19);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    p.setPen(QPen(QColor(0, 0, 192), 1.5));
    p.setBrush(QColor(200, 220, 255));
    p.drawEllipse(QRectF(15, 15, 14, 14));
    p.drawLine(QPointF(15, 22), QPointF(29, 22));
    p.drawEllipse(QRectF(19, 15, 6, 14));
    // The hotspot (1, 1) is the arrow's tip, where the arrow path starts, so clicks register at
    // its point.
    return QCursor(image, 1, 1);
}

} // namespace

AboutPage::AboutPage(platform::Services& services, QWidget* page)
    : QWidget(page)
    , m_services(services)
{
    setObjectName(QStringLiteral("AboutPage"));
    panels::placeTwips(this, 0, 0, panels::tabControlWidthTwips, panels::tabControlHeightTwips);

    QPushButton* command30 = addButton(this, "Command30", QStringLiteral("访问我们"), 3600, 2160, 1455, 495);
    QPushButton* command31 = addButton(this, "Command31", QStringLiteral("QQ联系"), 5040, 2160, 1455, 495);

    QGroupBox* frame16 = addFrame(this, "Frame16", QStringLiteral("Tolvane软件"), 2640, 3240, 7695, 2415);
    QLabel* picture2 = addLabel(frame16, "Picture2", QString(), 240, 720, 7215, 1095);
    // The picture is drawn after the label is placed, so it matches the label's final size.
    picture2->setPixmap(logoPicture(picture2->size()));

    QGroupBox* frame11 = addFrame(this, "Frame11", QStringLiteral("打开网址"), 2640, 5760, 7695, 975);
    m_Label9 = addLabel(frame11, "Label9", m_services.web.webSiteAddress, 600, 360, 4935, 375);
    QFont font = m_Label9->font();
    // The first family found on the system is used; the label's current family is the last
    // fallback.
    font.setFamilies({QStringLiteral("@微软雅黑"), QStringLiteral("微软雅黑"), font.family()});
    font.setPointSizeF(15);
    font.setUnderline(true);
    m_Label9->setFont(font);
    m_Label9->setCursor(linkCursor());
    m_Label9->installEventFilter(this);

    connect(command30, &QPushButton::clicked, this, &AboutPage::Command30_Click);
    connect(command31, &QPushButton::clicked, this, &AboutPage::Command31_Click);
}

void AboutPage::Command30_Click() { openLink(m_services, window(), m_services.web.webSiteAddress); }
void AboutPage::Command31_Click() { openLink(m_services, window(), m_services.web.chatContactLink); }
void AboutPage::Label9_Click() { openLink(m_services, window(), m_services.web.webSiteAddress); }

bool AboutPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Label9 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_Label9->rect().contains(mouse->position().toPoint())) {
            Label9_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace workbench
