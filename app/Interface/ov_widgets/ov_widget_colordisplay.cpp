/*
 * Shows a colour as a patch on a button and opens the shared picker on a press. Once constructed,
 * the swatch takes new colours through setColor, whether they come from the picker, a controller
 * value or code, and setColor restyles the patch and emits colorChanged. A press frames this with
 * editingStarted and editingFinished, so an owner can compare the colours before and after.
 */
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"

#include "app/Interface/ov_widgets/colorpickeropener.h"
#include "app/widgeticons.h"

#include <QHBoxLayout>
#include <QRandomGenerator64>

OV_Widget_ColorDisplay::OV_Widget_ColorDisplay(QWidget* parent) : QPushButton(parent)
{
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_ColorDisplay"));
    resize(34, 18);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setStyleSheet(
        QStringLiteral("background: url(:/icones/colorDisplayBG/colorDisplayBackground2.png);\nborder-radius: 3px;"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_patch = new QWidget(this);
    m_patch->setObjectName(QStringLiteral("widgetColor"));
    m_patch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Until the swatch is given a colour of its own.
    m_patch->setStyleSheet(
        QStringLiteral("background : rgba(200,0,250,0.5);\n/*border: 1px solid #111111;*/\nborder-radius: 3px;\n"));
    layout->addWidget(m_patch);
    // Assigned without setColor, so no signal is sent and the patch keeps its placeholder style.
    m_color = QColor(255, 255, 255, 75);
}

// The early return keeps editors that copy to each other from looping. QColor compares the colour
// model too, so an HSV red differs from an RGB red.
void OV_Widget_ColorDisplay::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_patch->setStyleSheet(QStringLiteral("border-style : solid;border-width : 1px;border-color : #111111; "
                                          "border-radius:2px; background : rgba(%1,%2,%3,%4);")
                               .arg(color.red())
                               .arg(color.green())
                               .arg(color.blue())
                               .arg(color.alpha()));
    emit colorChanged();
}

void OV_Widget_ColorDisplay::setColorSimpleSize()
{
    m_patch->setGeometry(1, 1, 34, 18);
}

void OV_Widget_ColorDisplay::setGradientSize()
{
    m_patch->setGeometry(0, 0, 34, 18);
}

void OV_Widget_ColorDisplay::setRandomSize()
{
    setGradientSize();
}

void OV_Widget_ColorDisplay::setARandomColor()
{
    QRandomGenerator64* random = QRandomGenerator64::global();
    // The cast keeps the low 32 bits and the shift their top byte, 0 to 255: 0x80FFFFFF gives 128.
    const int red = int(quint32(random->generate()) >> 24);
    const int green = int(quint32(random->generate()) >> 24);
    const int blue = int(quint32(random->generate()) >> 24);
    setColor(QColor(red, green, blue, 255));
}

// Spreads 1 to 126 over the hue circle and keeps the two ends for white and black. 64 gives 63 *
// 2.88 = 181.44, cut to hue 181.
void OV_Widget_ColorDisplay::setColorFromControllerValue(int value)
{
    if (value == 0) {
        setColor(QColor(Qt::white));
        return;
    }
    if (value == 127) {
        setColor(QColor(Qt::black));
        return;
    }
    // Round the circle: 1 and 126 are both red.
    const int hue = int(double(value - 1) * 2.88);
    // fromHsv needs a hue from 0 to 359. Adding 360 before the second modulo covers negative
    // input: -5 becomes 355.
    setColor(QColor::fromHsv(((hue % 360) + 360) % 360, 255, 255, 255));
}

// editingStarted has to come before the picker opens, while color() is still the old one.
// QPushButton's own press handling is replaced, so click() supplies pressed, released and clicked.
void OV_Widget_ColorDisplay::mousePressEvent(QMouseEvent*)
{
    emit editingStarted();
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    const bool opened = OV2::openColorPicker(
        m_color, anchor, this, [this](const QColor& color) { setColor(color); },
        [this] { emit editingFinished(); });
    // Without a picker the editing ends at once.
    if (!opened)
        emit editingFinished();
    click();
    emit toggled(isChecked());
}
