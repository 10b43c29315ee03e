/*
 * Joins a colour swatch, a weight slider and a spin box into one row, with the slider as the
 * holder of the weight. Changes go out at two levels: changeParameters and weightChanged follow
 * each step, while colorEdited and colorWeightEdited report a finished edit with its old and new
 * value. Slider changes are delivered through the event loop, so the row's owner hears of a new
 * weight only after the call that set it has returned.
 */
#include "app/Interface/ov_widgets/ov_widget_randomcoloritem.h"

#include "app/Interface/ov_widgets/colorvec4.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"
#include "app/Interface/ov_widgets/ov_widget_colordisplay.h"
#include "app/widgeticons.h"
#include "app/sliderconnector.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

namespace {

const char* kStyle =
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; border-radius: 2px; "
    "font-size: 11px; padding-left: 1px; }\n"
    "QAbstractSpinBox:disabled { color: #80FFFFFF; }\n"
    "QLabel { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n";

} // namespace

OV_Widget_RandomColorItem::OV_Widget_RandomColorItem(QWidget* parent) : QWidget(parent)
{
    OV2::initWidgetIcons();
    OV2::registerColorMetaTypes();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_RandomColorItem"));
    setFixedSize(248, 22);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("pb_delete_color"));
    m_delete->setMaximumSize(16, 16);
    m_delete->setFocusPolicy(Qt::NoFocus);
    m_delete->setIcon(QIcon(QStringLiteral(":/icones/media/Croix_2x.png")));
    m_delete->setIconSize(QSize(12, 12));
    m_color = new OV_Widget_ColorDisplay(this);
    m_color->setObjectName(QStringLiteral("color"));
    m_color->setFixedSize(34, 20);
    m_color->setStyleSheet(QStringLiteral("background: url(:/icones/colorDisplayBG/colorDisplayBackground2.png);"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider_color"));
    m_slider->setFixedWidth(92);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(0, 10);
    // A click in the groove moves the weight by 1; Qt's default page step of 10 would jump across
    // the whole range.
    m_slider->setPageStep(1);
    m_box = new OV2::OV_CustomSpinBox(this);
    m_box->setObjectName(QStringLiteral("sb_color"));
    m_box->setFixedSize(42, 20);
    m_box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_box->setMaximum(10.f);

    layout->addWidget(m_delete);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_color);
    layout->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(m_slider);
    layout->addItem(new QSpacerItem(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(m_box, 0, Qt::AlignLeft | Qt::AlignVCenter);

    // The box moves the slider at once; the slider's changes reach the box
    // and the owner on the next pass of the event loop, where both settle
    // on the slider's latest value however many changes were queued.
    connect(m_box, &OV2::OV_CustomSpinBox::valueChanged_int, m_slider, &QSlider::setValue);
    // Reads the slider instead of the queued argument. The box drives the slider directly, so an
    // outdated value written to the box could travel back and undo a newer position.
    connect(
        m_slider, &QSlider::valueChanged, m_box, [this](int) { m_box->setValue_int(m_slider->value()); },
        Qt::QueuedConnection);
    connect(m_slider, &QSlider::valueChanged, this, &OV_Widget_RandomColorItem::parameterChanged,
            Qt::QueuedConnection);
    connect(m_slider, &QSlider::valueChanged, this, &OV_Widget_RandomColorItem::onWeightChanged,
            Qt::QueuedConnection);
    ::priv::SliderConnector::connect(
        m_slider, [this] { m_weightBeforeDrag = m_lastWeight; },
        [this] {
            // Compares the weight stored at the start of the drag with the final one: 5 to 8 is
            // reported as (5, 8), while going to 8 and back to 5 reports nothing.
            if (m_weightBeforeDrag != m_slider->value())
                emit colorWeightEdited(m_weightBeforeDrag, m_slider->value());
        });
    connect(m_box, &OV2::OV_CustomSpinBox::valueEdited, this,
            [this](float oldValue, float newValue) { emit colorWeightEdited(int(oldValue), int(newValue)); });
    connect(m_delete, &QPushButton::pressed, this, &OV_Widget_RandomColorItem::deleteColor);
    connect(m_color, &OV_Widget_ColorDisplay::colorChanged, this, &OV_Widget_RandomColorItem::parameterChanged);
    // The colour is captured when editing starts, because the swatch may change many times before
    // editing ends and the edit needs the value from before the first change.
    connect(m_color, &OV_Widget_ColorDisplay::editingStarted, this,
            [this] { m_colorBeforeEdit = OV2::toVec4(m_color->color()); });
    connect(m_color, &OV_Widget_ColorDisplay::editingFinished, this, [this] {
        const glm::vec4 now = OV2::toVec4(m_color->color());
        // A picker that was opened and closed on the same colour leaves no edit.
        if (OV2::colorsDiffer(m_colorBeforeEdit, now))
            emit colorEdited(m_colorBeforeEdit, now);
    });
    m_color->setARandomColor();
    m_color->setRandomSize();
    m_slider->installEventFilter(this);
    m_box->installEventFilter(this);
    // StrongFocus accepts focus by click and Tab but not by the wheel, so scrolling over the box
    // does not select it.
    m_box->setFocusPolicy(Qt::StrongFocus);
}

QColor OV_Widget_RandomColorItem::color() const
{
    return m_color->color();
}

void OV_Widget_RandomColorItem::setColor(const QColor& color)
{
    m_color->setColor(color);
}

// The slider is updated at once, so this is current even while the box and the weightChanged
// signal still lag behind.
int OV_Widget_RandomColorItem::weight() const
{
    return m_slider->value();
}

// The slider limits the weight to 0..10, so 14 becomes 10. Setting the weight it already has
// causes no signal.
void OV_Widget_RandomColorItem::setWeight(int weight)
{
    m_slider->setValue(weight);
}

void OV_Widget_RandomColorItem::onWeightChanged(int weight)
{
    // Stores the weight this call was queued with but reports the slider's present one. If 2 and
    // then 6 were set before the event loop ran, listeners get 6 twice, while m_lastWeight passes
    // through 2 and ends at 6.
    m_lastWeight = weight;
    emit weightChanged(m_slider->value());
}

void OV_Widget_RandomColorItem::showDeleteButton(bool show)
{
    m_delete->setVisible(show);
}

bool OV_Widget_RandomColorItem::eventFilter(QObject* watched, QEvent* event)
{
    if (!OV_EffectSubGroupProperties::isWheelForPanel(watched, event))
        return false;
    // Returning true keeps the slider or box from handling the wheel and changing the weight;
    // leaving the event ignored lets Qt offer it to the parent widgets, so the panel can scroll.
    event->ignore();
    return true;
}
