/*
 * Builds a one-row editor with two mutually exclusive buttons, whose checked state is the only
 * record of the choice. A switch, by a click or by setCustomCenter, reaches onButtonClicked
 * through toggled and goes on as parameterChanged, while valueEdited comes separately through
 * watchChoiceEdits. The constructor creates the buttons first and wires them afterwards, so their
 * initial checks reach no slot. Grouped editors are kept alike by a copy record that reads
 * isCustomCenter from one and calls setCustomCenter on another.
 */
#include "app/Interface/ov_widgets/ov_widget_center.h"

#include "app/learnableregistry.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "src/interface/learnablecontrols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The selectors match the object names given to choice(), so a renamed button loses its look.
// Default draws no right border, which leaves Center's left border as the single line between the
// two. The :checked:disabled rule is more specific than :checked or :disabled alone and so wins
// when both apply.
const char* kCenterStyle =
    "QPushButton { border: none; background-repeat: no-repeat; background-position: center; font-size: 10px; }\n"
    "QPushButton#pb_defaultCenter, QPushButton#pb_userCenter { color: #808080; background-color: #3d3d3d; "
    "border: 1px solid #111111; }\n"
    "QPushButton#pb_defaultCenter:checked, QPushButton#pb_userCenter:checked { color: #232323; "
    "background-color: #ffb11b; }\n"
    "QPushButton#pb_defaultCenter { border-top-left-radius: 3px; border-bottom-left-radius: 3px; border-right: none; }\n"
    "QPushButton#pb_userCenter { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }\n"
    "QPushButton#pb_defaultCenter:checked:disabled, QPushButton#pb_userCenter:checked:disabled { color: #1e1e1e; "
    "background-color: #777777; }\n"
    "QPushButton#pb_defaultCenter:disabled, QPushButton#pb_userCenter:disabled { color: #777777; "
    "background-color: #232323; }";

const char* kInfo =
    "<p>The <span style=\" font-weight:600;\">Center</span> is the <span style=\" font-weight:600; "
    "color:#ffb11b;\">+</span> point that you see when you select a face.<br/><br/>You can set one <span "
    "style=\" font-weight:600;\">Center</span> for each face, either by dragging the point in the canvas, or by "
    "setting its X and Y coordinates in the <span style=\" font-weight:600;\">Properties</span> or a face.</p>";

// Makes one half of the switch. Auto-exclusion works among buttons with the same parent, so both
// halves must be given the same one; checking one then unchecks the other, and a click on the
// checked one can't clear it.
OV2::LearnablePushButton* choice(QWidget* parent, const char* name, const QString& text, int iconSize, bool checked)
{
    auto* button = new OV2::LearnablePushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setFixedSize(76, 20);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setChecked(checked);
    return button;
}

} // namespace

// Starts on Center: m_center is created checked and m_default unchecked.
OV_Widget_Center::OV_Widget_Center(QWidget* parent) : OV_EffectSubGroupProperties(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Widget_Center"));
    resize(270, 22);
    setFixedHeight(22);
    setStyleSheet(QString::fromLatin1(kCenterStyle));
    setWindowTitle(QStringLiteral("Form"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_origin"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(0);
    frame->setFixedHeight(22);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout_5"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QWidget(frame);
    settings->setObjectName(QStringLiteral("widget_settingsToHide"));
    column->addWidget(settings, 0, Qt::AlignTop);
    auto* inner = new QVBoxLayout(settings);
    inner->setObjectName(QStringLiteral("verticalLayout_4"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QWidget(settings);
    buttons->setObjectName(QStringLiteral("widget_buttons"));
    buttons->setFixedHeight(22);
    inner->addWidget(buttons);
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QHBoxLayout;
    title->setObjectName(QStringLiteral("horizontalLayout_2"));
    title->setSpacing(4);
    title->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Origin"), buttons);
    label->setObjectName(QStringLiteral("label_subtitle"));
    label->setStyleSheet(QStringLiteral("font-family: \"Roboto Light\";\nfont-size : 12px;\ncolor: #cccccc;"));
    m_info = new QPushButton(QStringLiteral("i"), buttons);
    m_info->setObjectName(QStringLiteral("pb_info"));
    m_info->setFixedSize(20, 20);
    m_info->setFocusPolicy(Qt::NoFocus);
    m_info->setIconSize(QSize(12, 12));
    // The 3px margin leaves 14 of the 20 pixels, and a radius of 7 turns that square into a
    // circle.
    m_info->setStyleSheet(QStringLiteral("QPushButton#pb_info\n{\nbackground-color: #ffb11b;\nborder: none;\nmargin: "
                                         "3px;\nborder-radius: 7px;\ncolor: #232323;\nfont: bold;\nfont-family: "
                                         "Roboto;\n}"));
    m_info->setToolTip(QString::fromLatin1(kInfo));
    title->addWidget(label);
    title->addWidget(m_info);
    m_default = choice(buttons, "pb_defaultCenter", QStringLiteral("Default"), 30, false);
    m_center = choice(buttons, "pb_userCenter", QStringLiteral("Center"), 18, true);
    m_center->setLayoutDirection(Qt::LeftToRight);
    row->addLayout(title);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_default);
    row->addWidget(m_center);
    // Links pb_info to on_pb_info_clicked by object name, so it has to run after the button exists
    // and is named.
    QMetaObject::connectSlotsByName(this);
    connectControls();
    m_editorName = QStringLiteral("center");
}

// Needs both buttons to exist. watchChoiceEdits gets isCustomCenter as its way to read the choice,
// and a callback that turns the old and new values into valueEdited.
void OV_Widget_Center::connectControls()
{
    for (OV2::LearnablePushButton* button : {m_default, m_center})
        connect(button, &QPushButton::toggled, this, &OV_Widget_Center::onButtonClicked);
    OV2::watchChoiceEdits<bool>(
        this, {m_default, m_center}, [this] { return isCustomCenter(); },
        [this](bool old, bool now) { emit valueEdited(old, now); });
}

bool OV_Widget_Center::isCustomCenter() const
{
    return !m_default->isChecked() && m_center->isChecked();
}

// Checks the wanted button and leaves it to auto-exclusion to uncheck the other. Setting the
// choice already shown toggles nothing, yet valueChanged is still emitted.
void OV_Widget_Center::setCustomCenter(bool custom)
{
    (custom ? m_center : m_default)->setChecked(true);
    emit valueChanged();
}

// The order matters: setLearnableNames takes index 0 for Default and index 1 for Center.
QStringList OV_Widget_Center::commandNames(const QString& prefix)
{
    const QString base = prefix.isEmpty() ? QStringLiteral("Origin / ") : prefix + QStringLiteral(" / Origin / ");
    return {base + QStringLiteral("Default"), base + QStringLiteral("Center")};
}

void OV_Widget_Center::setLearnableNames(const QString& prefix, bool withOscAddress)
{
    const QStringList names = commandNames(prefix);
    OV2::learnableRegistry().registerButton(m_default, names[0], withOscAddress);
    OV2::learnableRegistry().registerButton(m_center, names[1], withOscAddress);
}

std::list<int> OV_Widget_Center::values()
{
    return {m_default->isChecked() ? 0 : 1};
}

// A switch from Center to Default toggles both buttons: m_center sends false and is ignored,
// m_default sends true and reports. Without the test one switch would call parameterChanged twice.
void OV_Widget_Center::onButtonClicked(bool checked)
{
    if (checked)
        parameterChanged();
}

// Shows the tooltip at once on a click, with no need to hover. The position is the button's middle
// in screen coordinates, 10 pixels right and down from the corner of the 20 by 20 button.
void OV_Widget_Center::on_pb_info_clicked()
{
    const QPoint centre = m_info->mapToGlobal(QPoint(0, 0)) + QPoint(m_info->width() / 2, m_info->height() / 2);
    QToolTip::showText(centre, m_info->toolTip(), m_info);
}

namespace OV2 {

// The pointer argument is not read. The record is tied to valueChanged, which setCustomCenter
// emits as well, so it is not limited to clicks.
void describeControlsGroup(ControlsGroup<OV_Widget_Center>& group, OV_Widget_Center*)
{
    group.addCopyFunction(&OV_EffectSubGroupProperties::valueChanged,
                          [](const OV_Widget_Center& s, OV_Widget_Center& t) { t.setCustomCenter(s.isCustomCenter()); });
}

} // namespace OV2
