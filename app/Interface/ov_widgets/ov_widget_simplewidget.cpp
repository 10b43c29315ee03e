/*
 * Builds a section from a title bar and a settings frame, then adds editors to it on request. The
 * base OV_FoldableSection provides the frame, the folding and append, while this class provides
 * the title bar, the icon for each fold state and the set-up of each added editor. A title bar
 * click runs hideOrShowSettings, which hands over to the base's toggleSettings. The add methods
 * return the new editor as a plain QWidget, so a caller that needs the editor's own interface has
 * to cast it.
 */
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"

#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/Interface/ov_widgets/ov_widget_3drotation.h"
#include "app/Interface/ov_widgets/ov_widget_center.h"
#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"
#include "app/Interface/ov_widgets/ov_widget_filldirection.h"
#include "app/Interface/ov_widgets/ov_widget_number.h"
#include "app/Interface/ov_widgets/ov_widget_sensrotation.h"
#include "app/Interface/ov_widgets/ov_widget_togglethreechoices.h"

#include <QFrame>
#include <QVBoxLayout>

OV_Widget_SimpleWidget::OV_Widget_SimpleWidget(QWidget* parent) : OV_FoldableSection(parent)
{
    setObjectName(QStringLiteral("OV_Widget_SimpleWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(270, 57);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setMaximumWidth(270);
    // The checked rule wins over the plain QPushButton rule although it comes first, because a
    // selector with a state is the more specific one in Qt style sheets.
    setStyleSheet(QStringLiteral("OV_Widget_SimpleWidget { background: #808080; }\n"
                                 "QPushButton:checked { color: #ffb11b; }\n"
                                 "QPushButton { color: #808080; }"));
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("ItemContainer"));
    column->addWidget(container);
    auto* inner = new QVBoxLayout(container);
    inner->setObjectName(QStringLiteral("verticalLayout_4"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    // Has to exist before showFoldState and setTitle run below, as both use m_titleBar without a
    // null test.
    m_titleBar = new OV_SettingsSectionTitleBar(container);
    inner->addWidget(buildHead(container, "verticalLayout_2", m_titleBar));
    inner->addWidget(buildSettingsFrame(container));

    connect(m_titleBar, &OV_SettingsSectionTitleBar::TitleBarClicked, this, &OV_Widget_SimpleWidget::hideOrShowSettings);
    // Only sets the starting icon; it does not fold anything itself.
    showFoldState(true);
    setTitle(QStringLiteral("no name"));
    // Has to follow setTitle, which also writes m_editorName. Until the next setTitle the title is
    // "no name" while the editor name is "simple".
    m_editorName = QStringLiteral("simple");
}

void OV_Widget_SimpleWidget::setTitle(const QString& title)
{
    m_title = title;
    m_editorName = title;
    m_titleBar->setTitle(title);
}

void OV_Widget_SimpleWidget::showFoldState(bool folded)
{
    m_titleBar->setIcon(folded ? QStringLiteral(":/icones/arrows/arrow0_32x32.png")
                               : QStringLiteral(":/icones/arrows/arrow90_32x32.png"));
}

QWidget* OV_Widget_SimpleWidget::add3dRotation()
{
    return append<OV_Widget_3dRotation>();
}

QWidget* OV_Widget_SimpleWidget::addCenter()
{
    return append<OV_Widget_Center>();
}

QWidget* OV_Widget_SimpleWidget::addDrawSnake()
{
    return append<OV_Widget_drawSnake>();
}

QWidget* OV_Widget_SimpleWidget::addFillDirection(const QString& label, int mode, int angle1, int angle2)
{
    auto* editor = append<OV_Widget_FillDirection>();
    editor->setTitle(label);
    editor->setAngles(angle1, angle2);
    editor->setMode(mode);
    return editor;
}

QWidget* OV_Widget_SimpleWidget::addNumber(const QString& label, bool multiplierEnabled, int minimum, int maximum,
                                           int value, int multiplierMinimum, int multiplierMaximum, int multiplier)
{
    auto* editor = append<OV_Widget_Number>();
    editor->setLabel(label);
    editor->setMultiplierEnabled(multiplierEnabled);
    // The limits go in before the value, and the multiplier's range before the multiplier, so each
    // number meets its final range.
    editor->setMinimum(minimum);
    editor->setMaximum(maximum);
    editor->setValue(value);
    editor->setMultiplierRange(multiplierMinimum, multiplierMaximum);
    editor->setMultiplier(multiplier);
    return editor;
}

QWidget* OV_Widget_SimpleWidget::addSensRotation()
{
    return append<OV_Widget_SensRotation>();
}

QWidget* OV_Widget_SimpleWidget::addThreeChoices(const QString& label, const QString& textLeft,
                                                 const QString& textMiddle, const QString& textRight)
{
    auto* editor = append<OV_Widget_ToggleThreeChoices>();
    editor->setLabel(label);
    editor->setTexts(textLeft, textMiddle, textRight);
    return editor;
}
