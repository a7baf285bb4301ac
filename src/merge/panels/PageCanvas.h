#pragma once

#include <QWidget>

namespace panels {

// A page of the tab control SSTab1. Its canvas() has the tab control's size and is kept aligned
// with the tab control's top-left corner, so page controls are placed from the twips figures as
// they are given, whatever height the tab row really has. The part under the tab row is clipped.
class PageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PageCanvas(QWidget* parent = nullptr);

    QWidget* canvas() const { return m_canvas; }

protected:
    bool event(QEvent* event) override;

private:
    void alignCanvas();

    QWidget* m_canvas;
};

} // namespace panels
