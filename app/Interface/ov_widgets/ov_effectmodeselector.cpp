#include "app/Interface/ov_widgets/ov_effectmodeselector.h"

#include "app/learnableregistry.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/Interface/ov_widgets/widgeticons.h"
#include "src/interface/learnablecontrols.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace OV2 {

void registerLearnableTrigger(LearnablePushButton* button, const QString& command, bool withOscAddress)
{
    const DestructionFlag destroyed = watchDestruction(static_cast<LearnableControl*>(button));
    if (withOscAddress)
        learnableRegistry().registerOscCommand({button, destroyed}, command);
    learnableRegistry().registerCommand(button, {button, destroyed}, 8, command);
}

} // namespace OV2

namespace {

const char* const kFoldedIcon = ":/icones/arrows/arrow0_32x32.png";
const char* const kUnfoldedIcon = ":/icones/arrows/arrow90_32x32.png";

QString imageRule(const QString& selector, const char* stem, const char* state)
{
    return selector + QStringLiteral(" { image : url(:/icones/effects_type/") + QString::fromLatin1(stem) +
           QStringLiteral("_32x32_") + QString::fromLatin1(state) + QStringLiteral(".png); }\n");
}

QString styleSheetOf(const ModeSelectorSpec& spec)
{
    QString sheet = QStringLiteral("QFrame#") + QString::fromLatin1(spec.frameName) +
                    QStringLiteral(" { border: 2px solid #232323; border-radius: 4px; }\n"
                                   "QWidget#ItemContainer { border-top: 1px solid #464646; background: #3d3d3d; }\n"
                                   "QFrame#frame { background: #3d3d3d; }\n"
                                   "QPushButton { border: none; width: 34px; height: 34px; }\n");
    for (int i = 0; i < spec.buttonCount; ++i) {
        const ModeButtonSpec& b = spec.buttons[i];
        const QString button = QStringLiteral("QPushButton#") + QString::fromLatin1(b.name);
        sheet += imageRule(button, b.imageStem, "off");
        sheet += imageRule(button + QStringLiteral(":hover:!checked"), b.imageStem, "hover");
        sheet += imageRule(QStringLiteral("QWidget#ItemContainer[effectActivate=\"false\"] ") + button +
                               QStringLiteral(":checked"),
                           b.imageStem, "selected");
        sheet += imageRule(QStringLiteral("QWidget#ItemContainer[effectActivate=\"true\"] ") + button +
                               QStringLiteral(":checked"),
                           b.imageStem, "on");
    }
    return sheet;
}

} // namespace

OV_EffectModeSelector::OV_EffectModeSelector(const ModeSelectorSpec& spec, QWidget* parent)
    : OV_EffectSubGroupProperties(parent), m_spec(spec)
{
    OV2::initWidgetIcons();
    setWindowTitle(QStringLiteral("Form"));
    resize(270, spec.initialHeight);
    setFixedWidth(270);
    setStyleSheet(styleSheetOf(spec));

    QBoxLayout* content = spec.horizontalContent ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                                 : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    content->setObjectName(QStringLiteral("content_layout"));
    content->setContentsMargins(9, 9, 9, 4);
    content->setAlignment(Qt::AlignTop);

    auto* outer = new QFrame(this);
    outer->setObjectName(QString::fromLatin1(spec.frameName));
    content->addWidget(outer, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout(outer);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    m_titleBar = new OV_ModeSelectorTitleBar(outer);
    m_titleBar->setObjectName(QStringLiteral("widget_titleBar"));
    m_titleBar->setFixedHeight(23);
    column->addWidget(m_titleBar);

    m_line = new QFrame(outer);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setFixedHeight(2);
    m_line->setStyleSheet(QStringLiteral("border: 2px solid #232323;"));
    column->addWidget(m_line);

    m_itemContainer = new QWidget(outer);
    m_itemContainer->setObjectName(QStringLiteral("ItemContainer"));
    // Style sheets only draw the background of a plain QWidget with this.
    m_itemContainer->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(m_itemContainer);
    auto* row = new QHBoxLayout(m_itemContainer);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(m_itemContainer);
    frame->setObjectName(QStringLiteral("frame"));
    row->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    if (spec.horizontalSpacing >= 0)
        grid->setHorizontalSpacing(spec.horizontalSpacing);
    if (spec.verticalSpacing >= 0)
        grid->setVerticalSpacing(spec.verticalSpacing);
    if (spec.gridMargins)
        grid->setContentsMargins(10, 8, 10, 8);

    for (int i = 0; i < spec.buttonCount; ++i) {
        const ModeButtonSpec& b = spec.buttons[i];
        auto* button = new OV2::LearnablePushButton(frame);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(32, 32);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QCoreApplication::translate(spec.className, b.tooltip));
        button->setToolTipDuration(10000);
        button->setIconSize(QSize(32, 32));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        if (spec.transparentButtons)
            button->setStyleSheet(QStringLiteral("background: transparent;"));
        grid->addWidget(button, b.row, b.column);
        m_buttons.push_back(button);
    }
    m_buttons[std::size_t(spec.initialButton)]->setChecked(true);
    m_mode = spec.buttons[spec.initialButton].mode;
    m_modeBeforeClick = m_mode;

    m_titleBar->setIcon(QString::fromLatin1(kUnfoldedIcon));
    updateModeTitle();
    m_itemContainer->setProperty("effectActivate", spec.initialEffectActive);
}

OV_EffectModeSelector::~OV_EffectModeSelector() = default;

void OV_EffectModeSelector::connectControls()
{
    const QMetaObject* meta = metaObject();
    const QMetaMethod toggled = meta->method(meta->indexOfSlot(m_spec.toggledSlot));
    const QMetaMethod clicked = meta->method(meta->indexOfSlot(m_spec.clickedSlot));
    if (!toggled.isValid() || !clicked.isValid()) {
        qWarning().noquote() << m_spec.className << ": no slot" << m_spec.toggledSlot << "or" << m_spec.clickedSlot;
        return;
    }
    for (OV2::LearnablePushButton* button : m_buttons) {
        connect(button, QMetaMethod::fromSignal(&QAbstractButton::toggled), this, toggled);
        connect(button, QMetaMethod::fromSignal(&QAbstractButton::clicked), this, clicked);
    }
    connect(m_titleBar, SIGNAL(TitleBarClicked()), this, SLOT(hideOrShowSettings()));
}

void OV_EffectModeSelector::modeButtonToggled(QObject* button)
{
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (found == m_buttons.end()) {
        qWarning().noquote() << m_spec.className << ": a toggle from no mode button";
        return;
    }
    // The button that lost its check says nothing; the one that took it does.
    if (!(*found)->isChecked() || m_settingFromCode)
        return;
    const int code = m_spec.buttons[found - m_buttons.begin()].mode;
    if (code == m_mode)
        return;
    m_modeBeforeClick = m_mode;
    m_editPending = true;
    m_mode = code;
    updateModeTitle();
    emitModeChanged();
}

void OV_EffectModeSelector::modeButtonClicked()
{
    if (!m_editPending)
        return;
    m_editPending = false;
    emitModeEdited(m_modeBeforeClick, m_mode);
}

bool OV_EffectModeSelector::setModeCode(int code)
{
    OV2::LearnablePushButton* button = buttonOfMode(code);
    if (!button) {
        qWarning().noquote() << m_spec.className << ": no mode" << code << "; the mode stays" << m_mode;
        return false;
    }
    m_editPending = false;
    if (code == m_mode)
        return true;
    m_settingFromCode = true;
    button->setChecked(true);
    m_settingFromCode = false;
    m_mode = code;
    updateModeTitle();
    emitModeChanged();
    return true;
}

OV2::LearnablePushButton* OV_EffectModeSelector::buttonOfMode(int code) const
{
    for (int i = 0; i < m_spec.buttonCount; ++i)
        if (m_spec.buttons[i].mode == code)
            return m_buttons[std::size_t(i)];
    return nullptr;
}

int OV_EffectModeSelector::checkedIndex() const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return int(i);
    return -1;
}

void OV_EffectModeSelector::updateModeTitle()
{
    const int index = checkedIndex();
    if (index >= 0)
        m_titleBar->setTitle(QString::fromLatin1(m_spec.buttons[index].title));
}

bool OV_EffectModeSelector::isFolded() const
{
    return m_itemContainer->isHidden();
}

void OV_EffectModeSelector::hideOrShowSettings()
{
    const bool fold = !isFolded();
    m_itemContainer->setHidden(fold);
    m_line->setHidden(fold);
    m_titleBar->setIcon(QString::fromLatin1(fold ? kFoldedIcon : kUnfoldedIcon));
}

void OV_EffectModeSelector::setCssButtonChecked(bool effectIsActivated)
{
    if (m_itemContainer->property("effectActivate") == QVariant(effectIsActivated))
        return;
    m_itemContainer->setProperty("effectActivate", effectIsActivated);
    // Style sheets read property selectors again only on a new polish.
    for (OV2::LearnablePushButton* b : m_buttons)
        b->style()->unpolish(b);
    for (OV2::LearnablePushButton* b : m_buttons)
        b->style()->polish(b);
}

void OV_EffectModeSelector::registerModeCommands(const QString& before, const QString& after, bool withOscAddress)
{
    for (int i = 0; i < m_spec.buttonCount; ++i)
        OV2::registerLearnableTrigger(m_buttons[std::size_t(i)],
                                      before + QString::fromLatin1(m_spec.buttons[i].learnable) + after,
                                      withOscAddress);
}
