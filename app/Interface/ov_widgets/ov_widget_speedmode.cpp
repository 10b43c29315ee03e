/*
 * Builds the head row and derives the mode from the buttons: isTempoMode() reads the tempo button,
 * and no other copy of the current mode is kept. A press notes the mode, the release retitles the
 * row and emits tempoMode through modeChanged(), and the click compares with the note to decide on
 * valueEdited. setSpeedMode() runs only the middle step. For folding, the row turns its arrow and
 * emits foldOrUnfold, but hides nothing itself.
 */
#include "app/Interface/ov_widgets/ov_widget_speedmode.h"

#include "app/widgeticons.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The :checked:disabled rule beats the later :disabled one because it is more specific, so a
// disabled switch still shows its chosen side. The tempo button drops its right border, leaving
// one line between the halves.
const char* kButtons =
    "QPushButton { color: #808080; background-color: #3d3d3d; border: 1px solid #111111; }\n"
    "QPushButton:checked { color: #232323; background-color: #ffb11b; }\n"
    "QPushButton:checked:disabled { background-color: #777777; }\n"
    "QPushButton:disabled { background-color: #232323; }\n"
    "QPushButton#pb_modeTime { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }\n"
    "QPushButton#pb_modeTempo { border-top-left-radius: 3px; border-bottom-left-radius: 3px; border-right: none; }";

// Qt derives a greyed picture for a disabled state without a file; onWhenDisabled supplies the on
// picture for a checked, disabled button instead.
QIcon twoStateIcon(const QString& off, const QString& on, bool onWhenDisabled)
{
    QIcon icon;
    icon.addFile(off, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(on, QSize(), QIcon::Normal, QIcon::On);
    if (onWhenDisabled)
        icon.addFile(on, QSize(), QIcon::Disabled, QIcon::On);
    return icon;
}

QVBoxLayout* bareColumn(QWidget* widget, const char* name)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

OV_Widget_SpeedMode::OV_Widget_SpeedMode(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    OV2::initWidgetIcons();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_SpeedMode"));
    resize(282, 20);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QString::fromLatin1(kButtons));
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("widget_title"));
    bareColumn(this, "verticalLayout")->addWidget(title);
    auto* container = new QWidget(title);
    container->setObjectName(QStringLiteral("widget_titleBarContainer"));
    bareColumn(title, "verticalLayout_3")->addWidget(container);
    auto* row = new QHBoxLayout(container);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    m_fold = new QPushButton(container);
    m_fold->setObjectName(QStringLiteral("pb_foldIcon"));
    m_fold->setFixedSize(16, 20);
    m_fold->setStyleSheet(QStringLiteral("background-color: transparent;\nborder: none;"));
    m_fold->setIcon(twoStateIcon(QStringLiteral(":/icones/arrows/arrow0_32x32.png"),
                                 QStringLiteral(":/icones/arrows/arrow90_32x32.png"), false));
    m_fold->setCheckable(true);
    m_titleBar = new OV_SettingsSectionTitleBar(container, QString());
    m_titleBar->setObjectName(QStringLiteral("widget_titleBar"));
    auto* toggle = new QWidget(container);
    toggle->setObjectName(QStringLiteral("widget_toggle"));
    toggle->setMaximumWidth(39);
    auto* buttons = new QHBoxLayout(toggle);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Both buttons need the same parent: auto-exclusion works among siblings, and it unchecks one
    // button when the other is checked. Their widths, 19 and 20, fill the 39 pixels allowed to
    // toggle.
    const auto modeButton = [toggle](const char* name, int width, const char* stem, bool onWhenDisabled) {
        auto* b = new QPushButton(toggle);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(width, 20);
        b->setIcon(twoStateIcon(QStringLiteral(":/icones/time-tempo/%1_off.png").arg(QLatin1String(stem)),
                                QStringLiteral(":/icones/time-tempo/%1_on.png").arg(QLatin1String(stem)),
                                onWhenDisabled));
        b->setIconSize(QSize(12, 12));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        return b;
    };
    m_modeTempo = modeButton("pb_modeTempo", 19, "bpm", true);
    m_modeTempo->setChecked(true);
    m_modeTime = modeButton("pb_modeTime", 20, "clock", false);
    buttons->addWidget(m_modeTempo);
    buttons->addWidget(m_modeTime);
    row->addWidget(m_fold);
    row->addWidget(m_titleBar);
    row->addItem(new QSpacerItem(8, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    row->addWidget(toggle);

    m_titleBar->setTitle(QStringLiteral("Tempo"));
    connect(m_titleBar, &OV_SettingsSectionTitleBar::TitleBarClicked, this, &OV_Widget_SpeedMode::hideOrShowSettings);
    m_titleBar->setIcon(QString());
    m_fold->setChecked(false);
    // Links on_pb_foldIcon_released() to the object named pb_foldIcon, which must exist by now.
    // Renaming either one breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);
    connectControls();
    m_editorName = QStringLiteral("speedMode");
}

void OV_Widget_SpeedMode::connectControls()
{
    // On a click Qt emits pressed before the check state flips, then released and clicked, in that
    // order, after it. So m_tempoAtPress keeps the old mode, while modeChanged() and then
    // onButtonClicked() read the new one.
    for (QPushButton* button : {m_modeTempo, m_modeTime}) {
        connect(button, &QPushButton::pressed, this, [this] { m_tempoAtPress = isTempoMode(); });
        connect(button, &QPushButton::released, this, &OV_Widget_SpeedMode::modeChanged);
        connect(button, &QPushButton::clicked, this, &OV_Widget_SpeedMode::onButtonClicked);
    }
}

// A click has already turned the checkable arrow by now, so it is not flipped here.
void OV_Widget_SpeedMode::on_pb_foldIcon_released()
{
    emit foldOrUnfold();
}

void OV_Widget_SpeedMode::onButtonClicked(bool)
{
    if (isTempoMode() != m_tempoAtPress)
        emit valueEdited(m_tempoAtPress, isTempoMode());
}

void OV_Widget_SpeedMode::setSpeedMode(bool speed)
{
    (speed ? m_modeTime : m_modeTempo)->setChecked(true);
    // setChecked() emits neither pressed, released nor clicked, so the title and tempoMode need
    // this call. It reports even when the mode was already set.
    modeChanged();
}

bool OV_Widget_SpeedMode::isTempoMode() const
{
    return m_modeTempo->isChecked();
}

std::list<int> OV_Widget_SpeedMode::values()
{
    return {isTempoMode() ? 0 : 1};
}

void OV_Widget_SpeedMode::modeChanged()
{
    const bool tempo = isTempoMode();
    m_titleBar->setTitle(tempo ? QStringLiteral("Tempo") : QStringLiteral("Speed"));
    emit tempoMode(tempo);
}

void OV_Widget_SpeedMode::hideOrShowSettings()
{
    // The title bar's click does not touch the arrow, so it is turned here; setChecked() emits no
    // released, so foldOrUnfold goes out once.
    m_fold->setChecked(!m_fold->isChecked());
    emit foldOrUnfold();
}
