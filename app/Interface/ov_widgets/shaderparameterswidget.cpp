/*
 * Turns a shader's input list into a column of editor rows inside a scroll area. setShader()
 * discards the old rows, creates the new ones, loads each from its parameter and connects it to
 * the setup's callbacks. Changes come back by two paths: followUniform() updates a single row from
 * its uniform's signals, and updateValues() reloads them all through the stored wrapper. Whenever
 * the contents' layout changes, fitRows() adjusts the minimum width.
 */
#include "app/Interface/ov_widgets/shaderparameterswidget.h"

#include "app/Sources/ov_shaderISF/shaderbackend.h"
#include "app/Sources/ov_shaderISF/shaderuniformwidgets.h"
#include "app/Sources/ov_shaderISF/uniformbackend.h"
#include "src/core/base/ovcheck.h"
#include "src/ressource/animableparameterbase.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace OV2 {

ShaderParametersWidget::ShaderParametersWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShaderParametersWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    setMinimumHeight(270);
    setStyleSheet(QStringLiteral("QWidget#ShaderParametersWidget, QScrollArea, QWidget#scrollAreaWidgetContents "
                                 "{ background-color: #343434; } QLabel { color: #cccccc; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setMinimumHeight(270);
    scroll->setWidgetResizable(true);
    // The rows fit the panel's width: none is cut at the right.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(0, 0, 0, 0);
    m_rows = new QVBoxLayout;
    m_rows->setObjectName(QStringLiteral("uniformWidgetsLayout"));
    m_rows->setSpacing(9);
    m_rows->setContentsMargins(0, 6, 0, 0);
    m_rows->setAlignment(Qt::AlignTop);
    column->addLayout(m_rows);
    // Takes up the spare height, so the rows stay together at the top of a tall panel.
    column->addStretch(1);
    scroll->setWidget(contents);
    // Layout requests go to the contents widget, not to this one, so they have to be watched
    // there.
    contents->installEventFilter(this);
    outer->addWidget(scroll);
}

// Reads the rows from the layout itself, so there is no second list to keep in step; an item that
// holds no uniform row is skipped.
std::vector<OV_ShaderUniform*> ShaderParametersWidget::rows() const
{
    std::vector<OV_ShaderUniform*> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* row = qobject_cast<OV_ShaderUniform*>(m_rows->itemAt(i)->widget()))
            out.push_back(row);
    return out;
}

void ShaderParametersWidget::setShader(const ShaderParametersSetup& setup, const QString& learnPrefix)
{
    const QString prefix = learnPrefix.isEmpty() ? QString() : learnPrefix + QStringLiteral(" / ");
    // Kept because updateValues() calls it long after the setup has gone: whatever the function
    // refers to must stay valid until the next setShader().
    m_uniformWrapper = setup.uniformWrapper;
    // takeAt() only detaches the item, so the widget and its layout item are each deleted here.
    // Deleting a row also ends the connections made from or to it.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }

    auto* credits = new OV_ShaderUniformInfo(this);
    credits->setLabel(QStringLiteral("Credits"));
    credits->setText(QString::fromUtf8(setup.credits));
    credits->setButtonsVisible(true);
    credits->setFixedHeight(25);
    if (ShaderBackend* backend = setup.shaderBackend) {
        const QPointer<ShaderBackend> guarded(backend);
        // With the backend as context, the connection ends when either the backend or the credits
        // row is destroyed.
        connect(credits, &OV_ShaderUniformInfo::randomButtonClicked, backend, [guarded] {
            if (guarded)
                guarded->randomize();
        });
        connect(credits, &OV_ShaderUniformInfo::presetsButtonClicked, backend, [guarded, credits] {
            // Opens the menu 10 pixels to the right of the row, level with its top, in screen
            // coordinates.
            if (guarded)
                guarded->openPresetsMenuAt(credits->mapToGlobal(QPoint(credits->width() + 10, 0)));
        });
        connect(backend, &ShaderBackend::uniformsChanged, this, &ShaderParametersWidget::updateValues);
    }
    m_rows->addWidget(credits);
    auto* description = new OV_ShaderUniformInfo(this);
    description->setLabel(QStringLiteral("Description"));
    description->setText(QString::fromUtf8(setup.description));
    description->setFixedHeight(25);
    m_rows->addWidget(description);

    for (const ISFInput& input : setup.inputs) {
        if (!setup.isInputActive(input))
            continue;
        const QString name = QString::fromStdString(input.name);
        const QByteArray key = QByteArray::fromStdString(input.name);
        OV_ShaderUniform* row = nullptr;
        switch (input.type) {
        case ISFInputType::EVENT: row = new OV_ShaderUniformEvent(this); break;
        case ISFInputType::BOOL: row = new OV_ShaderUniformBool(this); break;
        case ISFInputType::LONG: {
            auto* choice = new OV_ShaderUniformLong(this);
            // The entries are in place before the parameter is loaded further down.
            choice->setEntries(input.values);
            row = choice;
            break;
        }
        case ISFInputType::FLOAT: {
            auto* slider = new OV_ShaderUniformFloat(this, 0.f, 1.f, 0.5f);
            // A missing bound falls back to 0 or 1: an input that sets only a maximum of 5 gets
            // the range 0 to 5.
            slider->setRange(input.min.isSet ? input.min.floatValue : 0.f, input.max.isSet ? input.max.floatValue : 1.f);
            row = slider;
            break;
        }
        case ISFInputType::POINT2D: row = new OV_ShaderUniformPoint(this); break;
        case ISFInputType::COLOR: row = new OV_ShaderUniformColor(this); break;
        default:
            // Images have no row; audio inputs, which the parser refuses,
            // get none either.
            continue;
        }
        row->setUniformName(name);
        row->setLabel(QString::fromStdString(input.label));
        if (!input.description.empty())
            row->setToolTip(QString::fromStdString(input.description));
        // The input's name, never its label: a label may change or be absent.
        row->setLearnableName(prefix + name);
        // An event has no value to load. The other rows are loaded before their callbacks are
        // connected below, so this first load is not reported as a change by the operator.
        if (input.type != ISFInputType::EVENT)
            row->setParameter(setup.uniformWrapper(key));
        // Each optional callback is tested before it is connected, because calling an empty
        // std::function throws. The row is both sender and context, so the connection goes with
        // it.
        if (setup.onValueChanged)
            connect(row, &OV_ShaderUniform::valueHasChanged, row, setup.onValueChanged);
        if (setup.onEditFinished)
            row->setEditFinishedHandler(setup.onEditFinished);
        // Following needs a backend that knows a uniform of this name; without one, the row still
        // catches up through updateValues().
        if (input.type != ISFInputType::EVENT && setup.shaderBackend)
            if (UniformBackend* uniform = setup.shaderBackend->uniformByName(name))
                followUniform(row, uniform);
        // Only float rows report LFO and audio settings to the setup.
        if (input.type == ISFInputType::FLOAT) {
            if (setup.onLfoRangeChanged)
                connect(row, &OV_ShaderUniform::lfoRangeHasChanged, row, setup.onLfoRangeChanged);
            if (setup.onLfoTempoMultiplierChanged)
                connect(row, &OV_ShaderUniform::lfoTempoMultiplierHasChanged, row, setup.onLfoTempoMultiplierChanged);
            if (setup.onLfoFrequencyChanged)
                connect(row, &OV_ShaderUniform::lfoFrequencyHasChanged, row, setup.onLfoFrequencyChanged);
            if (setup.onLfoPhaseChanged)
                connect(row, &OV_ShaderUniform::lfoPhaseHasChanged, row, setup.onLfoPhaseChanged);
            if (setup.onLfoSpeedOrTempoModeChanged)
                connect(row, &OV_ShaderUniform::lfoSpeedOrTempoModeHasChanged, row, setup.onLfoSpeedOrTempoModeChanged);
            if (setup.onLfoAnimTypeChanged)
                connect(row, &OV_ShaderUniform::lfoAnimTypeHasChanged, row, setup.onLfoAnimTypeChanged);
            if (setup.onInvertAudioInterpolatorChanged)
                connect(row, &OV_ShaderUniform::invertAudioInterpolatorChanged, row,
                        setup.onInvertAudioInterpolatorChanged);
        }
        m_rows->addWidget(row);
    }
    fitRows();
}

// Connects a uniform's signals to its row. The row is the context of every connection, so the raw
// row pointer in the lambdas is used only while the row exists; the uniform is held through a
// guarded pointer.
void ShaderParametersWidget::followUniform(OV_ShaderUniform* row, UniformBackend* uniform)
{
    const QPointer<UniformBackend> u(uniform);
    if (row->rowKind() == OV_ShaderUniform::Float) {
        // A float's values change on every step of a drag: the row takes
        // each one alone.
        auto* slider = static_cast<OV_ShaderUniformFloat*>(row);
        connect(uniform, &UniformBackend::valueChanged, slider, [slider, u] {
            if (u)
                slider->setValue(u->floatValue());
        });
        connect(uniform, &UniformBackend::leftValueChanged, slider, [slider, u] {
            if (u)
                slider->setLfoMin(u->minimumValue());
        });
        connect(uniform, &UniformBackend::rightValueChanged, slider, [slider, u] {
            if (u)
                slider->setLfoMax(u->maximumValue());
        });
    }
    // Everything else reloads the row from the parameter.
    const auto reload = [row, u] {
        if (u)
            row->setParameter(*u->parameter());
    };
    // These signals all take no arguments, so one pointer-to-member type covers them and a single
    // lambda serves the whole list.
    for (void (UniformBackend::*changed)() :
         {&UniformBackend::animationModeChanged, &UniformBackend::timeModeChanged,
          &UniformBackend::tempoMultiplierChanged, &UniformBackend::speedChanged, &UniformBackend::invertChanged,
          &UniformBackend::phaseChanged, &UniformBackend::checkedChanged, &UniformBackend::colorChanged,
          &UniformBackend::currentIndexChanged, &UniformBackend::coordinatesChanged})
        connect(uniform, changed, row, reload);
}

void ShaderParametersWidget::fitRows()
{
    // The panel is never narrower than its rows (a row grows with the
    // controls of an animation): a narrow dock stops at it.
    QWidget* contents = m_scroll->widget();
    // Brings the layout up to date first, so the size hint below counts the rows as they are now.
    contents->layout()->activate();
    // The scroll bar's width is reserved even while it is hidden, so its appearing cuts no row.
    // Rows needing 300, a bar of 15 and a frame of 1 give 300 + 15 + 2 = 317.
    m_scroll->setMinimumWidth(contents->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width() +
                              2 * m_scroll->frameWidth());
}

bool ShaderParametersWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so that fitRows() runs after the contents have handled the request themselves. The
    // event is only observed here and goes on as usual.
    if (event->type() == QEvent::LayoutRequest && watched == m_scroll->widget())
        QMetaObject::invokeMethod(this, &ShaderParametersWidget::fitRows, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Replaces what stands before the input's name and keeps the name: prefix "A" and input "speed"
// give "A / speed". The Credits and Description rows are left out, as they edit no input.
void ShaderParametersWidget::setLearnPrefix(const QString& prefix)
{
    for (OV_ShaderUniform* row : rows())
        if (row->rowKind() != OV_ShaderUniform::Info)
            row->renameLearnable(prefix + QStringLiteral(" / ") + row->uniformName());
}

// Does nothing before the first setShader(). Info rows have no parameter and events no value, so
// both are skipped; the rest are looked up by the same UTF-8 name as when they were built.
void ShaderParametersWidget::updateValues()
{
    if (!m_uniformWrapper)
        return;
    for (OV_ShaderUniform* row : rows())
        if (row->rowKind() != OV_ShaderUniform::Info && row->rowKind() != OV_ShaderUniform::Event)
            row->setParameter(m_uniformWrapper(row->uniformName().toUtf8()));
}

void ShaderParametersWidget::showEvent(QShowEvent* event)
{
    // Reloads the rows at each showing, so they start from the parameters' current values.
    updateValues();
    QWidget::showEvent(event);
}

} // namespace OV2
