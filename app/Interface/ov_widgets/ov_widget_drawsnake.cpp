/*
 * Builds a row with a label and a checkable button whose check is the only record of whether a
 * path is being drawn. Clicks and the methods that switch by code all end in the button's toggled
 * signal, whose handler updates the text and then passes the switch on. Qt sends that signal only
 * when the check really changes, so repeating a state is silent.
 */
#include "app/Interface/ov_widgets/ov_widget_drawsnake.h"

#include "app/Interface/ov_widgets/ov_settingsrow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kStyle =
    "QPushButton { background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 rgba(30, 30, 30, 1), "
    "stop:1 rgba(51, 51, 51, 1)); border: 1px solid #111111; color: white; font-size: 11px; border-radius: 4px; "
    "icon-size: 16px; }\n"
    "QPushButton:hover:!pressed { background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #B3901A, "
    "stop:1 #ffb11b); border-bottom: 1px inset #111111; border-right: 1px inset #111111; color: black; }\n"
    "QPushButton:pressed { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #B3901A, "
    "stop:1 #ffb11b); }\n"
    "QPushButton:disabled { background: #303030; color: #80b4b4b4; }";

} // namespace

OV_Widget_drawSnake::OV_Widget_drawSnake(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    // A name the object already has is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_drawSnake"));
    setWindowTitle(QStringLiteral("Form"));
    resize(270, 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(22);
    setMaximumSize(270, 24);
    setStyleSheet(QString::fromLatin1(kStyle));
    const OV2::SettingsRow r = OV2::buildSettingsRow(this, "verticalLayout", 0, -1, QStringLiteral("Draw path"));
    QHBoxLayout* row = r.row;
    QLabel* label = r.label;
    label->setMinimumWidth(60);
    label->setMaximumWidth(90);
    row->addWidget(label);
    // The expanding spacer takes the spare width and pushes the button to the right edge.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_button = new QPushButton(QStringLiteral("Start drawing"), r.settings);
    m_button->setObjectName(QStringLiteral("pushButton"));
    m_button->setFixedSize(152, 20);
    // Clicking the button leaves the keyboard focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setIconSize(QSize(16, 16));
    // Without this the button would hold no state: setChecked would have no effect and toggled
    // would not be sent.
    m_button->setCheckable(true);
    row->addWidget(m_button);
    // Listens to toggled rather than clicked, so switches made by code are handled too. The text
    // changes first, so listeners find the button already showing the new state.
    connect(m_button, &QPushButton::toggled, this, [this](bool drawing) {
        showState(drawing);
        emit toggled(drawing);
    });
}

bool OV_Widget_drawSnake::isDrawing() const
{
    return m_button->isChecked();
}

void OV_Widget_drawSnake::showState(bool drawing)
{
    m_button->setText(drawing ? QStringLiteral("Validate path") : QStringLiteral("Start drawing"));
}

void OV_Widget_drawSnake::setToggled(bool b)
{
    // The button's check and its text always agree; the switch reports itself.
    m_button->setChecked(b);
}

void OV_Widget_drawSnake::uncheckDrawSnakeButton(bool b)
{
    if (b)
        m_button->setChecked(false);
}

void OV_Widget_drawSnake::reset()
{
    m_button->setChecked(false);
}
