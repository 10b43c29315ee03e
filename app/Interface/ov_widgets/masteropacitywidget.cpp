/*
 * Keeps three controls and one opacity in step through a loop. A control's slot turns its value
 * into a fraction and gives it to the projection manager; the manager's change signal comes back
 * to follow, which sets the slider, the box and the toggle. Signal blocking and a comparison in
 * the box's slot keep that loop from running on. The timeline takes no part in the values: its
 * state only enables or disables the controls.
 */
#include "app/Interface/ov_widgets/masteropacitywidget.h"

#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/learnableregistry.h"
#include "app/windowservices.h"
#include "app/sequences/timelinebackend.h"
#include "src/interface/learnablecontrols.h"
#include "src/interface/projectionmanager.h"

#include "app/Interface/ov_widgets/toolicons.h"
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

#include <cfloat>
#include <cmath>

namespace OV2 {

namespace {
const QString iconOn = QStringLiteral(":/icones/opacity/opacity_not0_32x32.png");
const QString iconOff = QStringLiteral(":/icones/opacity/opacity_0_32x32.png");

// Maps a value to its place in the range: 25 in 0..100 gives 0.25. An empty or reversed range
// gives 0, which avoids a division by zero.
float fraction(float value, float minimum, float maximum)
{
    const float span = maximum - minimum;
    return span > 1e-9f ? (value - minimum) / span : 0.0f;
}
} // namespace

// Holds pointers only; the widgets belong to their Qt parents. The object names are part of the
// wiring, since the on_..._... slots are found through them.
struct MasterOpacityWidget::Ui
{
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* rectangle = nullptr;
    QHBoxLayout* horizontalLayout2 = nullptr;
    LearnablePushButton* pbOpacity = nullptr;
    QSlider* sliderOpacity = nullptr;
    LearnableSpinBox* sbOpacity = nullptr;

    void setupUi(QWidget* w)
    {
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("MasterOpacityWidget"));
        w->resize(170, 30);
        horizontalLayout = new QHBoxLayout(w);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        rectangle = new QWidget(w);
        rectangle->setObjectName(QStringLiteral("rectangle"));
        rectangle->setFixedSize(170, 30);
        rectangle->setStyleSheet(QStringLiteral(
            "QWidget#rectangle {\n\tbackground: #2D2D2D;\n\tborder: 1px solid #111111;\n\tborder-radius: 5px;\n}"));
        horizontalLayout2 = new QHBoxLayout(rectangle);
        horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout2->setSpacing(10);
        horizontalLayout2->setContentsMargins(6, 0, 6, 0);
        pbOpacity = new LearnablePushButton(rectangle);
        pbOpacity->setObjectName(QStringLiteral("pb_opacity"));
        pbOpacity->setFixedSize(16, 16);
        pbOpacity->setIcon(QIcon(iconOn));
        pbOpacity->setIconSize(QSize(16, 16));
        pbOpacity->setCheckable(true);
        pbOpacity->setChecked(true);
        horizontalLayout2->addWidget(pbOpacity);
        sliderOpacity = new QSlider(Qt::Horizontal, rectangle);
        sliderOpacity->setObjectName(QStringLiteral("slider_opacity"));
        sliderOpacity->setRange(0, 100);
        sliderOpacity->setValue(100);
        sliderOpacity->setStyleSheet(QStringLiteral("QSlider {\n\tbackground: #2D2D2D;\n}"));
        horizontalLayout2->addWidget(sliderOpacity);
        sbOpacity = new LearnableSpinBox(rectangle);
        sbOpacity->setObjectName(QStringLiteral("sb_opacity"));
        sbOpacity->setMinimumWidth(50);
        sbOpacity->setMinimum(0);
        sbOpacity->setMaximum(100);
        sbOpacity->setValue(100);
        sbOpacity->setSuffix(QStringLiteral("%"));
        sbOpacity->setStyleSheet(QStringLiteral("background: #282828; border: 1px solid #111111; border-radius: 3px; "
                                                "font: 11px 'Roboto'; color: #CCCCCC;"));
        horizontalLayout2->addWidget(sbOpacity);
        horizontalLayout->addWidget(rectangle);
        // Must come last: it looks for existing children by object name, so sliderOpacity's
        // "slider_opacity" is tied to on_slider_opacity_valueChanged. Renaming either side breaks
        // the connection. The start values set above reach no slot, as nothing is connected yet.
        QMetaObject::connectSlotsByName(w);
    }
};

MasterOpacityWidget::MasterOpacityWidget(QWidget* parent) : QWidget(parent), m_ui(new Ui)
{
    initToolIcons();
    m_ui->setupUi(this);
    m_lastNonZeroOpacity = 1.0f;
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        // The callback may run after this widget is gone, so it holds a guarded pointer instead of
        // this.
        QPointer<MasterOpacityWidget> self(this);
        window->runWhenInitialized([self] {
            if (!self)
                return;
            self->m_ui->sbOpacity->setLearnableName(QStringLiteral("Master / Opacity / Value"), false);
            learnableRegistry().registerButton(self->m_ui->pbOpacity, QStringLiteral("Master / Opacity / Toggle"),
                                               false);
            // A timeline given before the window was ready is kept. The window is looked up again,
            // as this may run much later than the constructor.
            if (!self->m_timeline)
                if (OV2::WindowServices* w = OV2::WindowServices::existing())
                    self->setTimeline(w->timeline());
        });
    }
}

// Frees the struct alone; Qt deletes the child widgets with their parent.
MasterOpacityWidget::~MasterOpacityWidget() { delete m_ui; }

LearnablePushButton* MasterOpacityWidget::toggle() const { return m_ui->pbOpacity; }

QSlider* MasterOpacityWidget::slider() const { return m_ui->sliderOpacity; }

LearnableSpinBox* MasterOpacityWidget::spinBox() const { return m_ui->sbOpacity; }

void MasterOpacityWidget::setProjectionManager(ProjectionManager* manager)
{
    m_projectionManager = manager;
    if (manager)
        connect(manager, &ProjectionManager::masterOpacityChanged, this, &MasterOpacityWidget::follow);
}

void MasterOpacityWidget::setTimeline(TimelineBackend* timeline)
{
    // Cuts the former timeline's connections to this widget, so that its play state no longer
    // changes the controls.
    if (m_timeline)
        disconnect(m_timeline, nullptr, this, nullptr);
    m_timeline = timeline;
    if (timeline) {
        connect(timeline, &TimelineBackend::playStateChanged, this,
                &MasterOpacityWidget::updateSliderEnabledFromTimelineState);
        connect(timeline, &TimelineBackend::overrideMasterOpacityWhenPausedChanged, this,
                &MasterOpacityWidget::updateSliderEnabledFromTimelineState);
    }
    // Run at once, because the new timeline may already be paused. With a null timeline this
    // enables the controls again.
    updateSliderEnabledFromTimelineState();
}

void MasterOpacityWidget::on_slider_opacity_valueChanged(int opacity)
{
    // Slider position 40 in 0..100 becomes 0.4. The slider is not compared with the manager first,
    // because follow blocks its signals.
    if (m_projectionManager)
        m_projectionManager->setMasterOpacity(
            fraction(float(opacity), float(m_ui->sliderOpacity->minimum()), float(m_ui->sliderOpacity->maximum())));
}

void MasterOpacityWidget::on_sb_opacity_valueChanged_int(int opacity)
{
    if (!m_projectionManager)
        return;
    const float value =
        fraction(float(opacity), float(m_ui->sbOpacity->minimum()), float(m_ui->sbOpacity->maximum()));
    // Ends the echo from follow, which sets the box with its signals on. An opacity of 0.333 shows
    // as 33 and is sent back as 0.33; the next follow leaves the box at 33, so nothing more is
    // sent. At 0.5 the box gives 0.5 back, which is equal and stops here.
    if (value != m_projectionManager->masterOpacity())
        m_projectionManager->setMasterOpacity(value);
}

void MasterOpacityWidget::on_pb_opacity_toggled(bool checked)
{
    if (!m_projectionManager)
        return;
    if (checked) {
        m_projectionManager->setMasterOpacity(m_lastNonZeroOpacity);
    } else {
        // Must be read before the opacity is set to 0. Switching off at 0.6 stores 0.6, and
        // switching on again sends it.
        m_lastNonZeroOpacity = m_projectionManager->masterOpacity();
        m_projectionManager->setMasterOpacity(0.0f);
    }
}

void MasterOpacityWidget::follow(float x)
{
    {
        // Blocked so that the slider's rounding does not go back as a new opacity: 0.333 moves it
        // to 33 without a call to the manager.
        const QSignalBlocker quiet(m_ui->sliderOpacity);
        const float span = float(m_ui->sliderOpacity->maximum() - m_ui->sliderOpacity->minimum());
        m_ui->sliderOpacity->setValue(int(std::round(span * x + float(m_ui->sliderOpacity->minimum()))));
    }
    // Not blocked: a value that is no whole percentage comes back rounded.
    const float boxMinimum = float(m_ui->sbOpacity->minimum());
    m_ui->sbOpacity->setValue((float(m_ui->sbOpacity->maximum()) - boxMinimum) * x + boxMinimum);
    const bool on = x >= FLT_EPSILON;
    {
        // Blocked because the toggle's slot sets the opacity itself. In a fade from 0 to 0.1 with
        // 0.8 remembered, checking the button would otherwise jump to 0.8.
        const QSignalBlocker quiet(m_ui->pbOpacity);
        m_ui->pbOpacity->setChecked(on);
    }
    m_ui->pbOpacity->setIcon(QIcon(on ? iconOn : iconOff));
    // Zero is not remembered, so an opacity brought to 0 by the slider or the manager still leaves
    // a value for the toggle to restore.
    if (x > FLT_EPSILON)
        m_lastNonZeroOpacity = x;
}

void MasterOpacityWidget::updateSliderEnabledFromTimelineState()
{
    // A missing timeline, an override that is off or any state but Paused leaves the controls
    // usable.
    const bool held = m_timeline && m_timeline->overrideMasterOpacityWhenPaused()
                      && m_timeline->playState() == TimelineBackend::Paused;
    m_ui->sbOpacity->setEnabled(!held);
    m_ui->sliderOpacity->setEnabled(!held);
    m_ui->pbOpacity->setEnabled(!held);
}

} // namespace OV2
