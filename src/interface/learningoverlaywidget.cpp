/*
 * Paints a translucent panel with a border and an optional centred text over a parent widget. The
 * setters store their value and request a repaint, and paintEvent reads the stored state when Qt
 * delivers it. The size is taken from the parent in the constructor.
 */
#include "src/interface/learningoverlaywidget.h"

#include "src/core/base/ovcheck.h"

#include <QPainter>

namespace OV2 {

LearningOverlayWidget::LearningOverlayWidget(QWidget* parent, QColor color) : QWidget(parent), m_color(color)
{
    ov_assert(parent != nullptr, OV_CHECK_MSG("src/interface/learningoverlaywidget", "Parent is not a QWidget"));
    setObjectName(QStringLiteral("learningOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent)
        resize(parent->size());
}

void LearningOverlayWidget::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void LearningOverlayWidget::setText(const QString& text)
{
    m_text = text;
    update();
}

void LearningOverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = m_color;
    fill.setAlphaF(0.8);
    painter.fillRect(rect(), fill);
    // The 6 pixel pen is centred on the widget's edge, so roughly its inner half is visible.
    painter.setPen(QPen(m_selected ? QColor(QStringLiteral("#ffb11b")) : m_color, 6));
    painter.drawRect(rect());
    if (m_text.isEmpty())
        return;
    // In a 200 by 100 widget the centre is (99, 49), so the square starts at (74, 24).
    const QRect square(rect().center() - QPoint(25, 25), QSize(50, 50));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setWeight(75);
    font.setCapitalization(QFont::SmallCaps);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(square, Qt::AlignCenter, m_text);
}

} // namespace OV2
