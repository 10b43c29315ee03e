/*
 * Shows which group the effect panel is working on and offers actions on that group: randomize,
 * presets and adding a shader. highlightGroup() fills the header from the group's backend, while
 * the two button handlers look up the current group of the edited sequence at the moment of the
 * click. Picking a shader in the combo box removes its entry and emits its number. Hovering over
 * either button starts a timer that shows its tooltip. Randomizing may finish later, so a flag
 * blocks further clicks until completion is posted back to the GUI thread.
 */
#include "app/Interface/ov_widgets/ov_grouplabel.h"

#include "app/learnableregistry.h"
#include "app/presets/presetsmenu.h"
#include "app/presets/presettarget.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/Help/ov_orvane.h"
#include "app/sequences/sequencemanager.h"
#include "src/interface/learnablecontrols.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

// Plain pointers to the child widgets. Qt's parent tree owns the widgets, so deleting this struct
// frees none of them.
struct OV_GroupLabel::Ui
{
    QFrame* frameGroupLabel = nullptr;
    QLabel* effectGroupName = nullptr;
    QPushButton* pbColorGroup = nullptr;
    QLabel* groupLabel = nullptr;
    OV2::LearnablePushButton* pbRandom = nullptr;
    QPushButton* pbPresets = nullptr;
    QFrame* frameAddShader = nullptr;
    QComboBox* addShader = nullptr;

    // Stacks two rows without spacing: the header, 36 high, and the shader row, 40 high, which
    // together give the initial height of 76. Object names matter here, because the style sheet
    // selects by them and the last call connects by them.
    void setupUi(QWidget* w)
    {
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("OV_GroupLabel"));
        w->resize(400, 76);
        w->setStyleSheet(QStringLiteral(
            "QFrame#frame_groupLabel { background: #454545; border-top: 1px solid #555555; border-top-left-radius: "
            "4px; border-top-right-radius: 4px; border-bottom: 2px solid #242424; }\n"
            "QLabel { background: transparent; }\nQLabel#groupLabel { color: #bdbdbd; }\n"
            "QFrame#frame_addShader { background: #343434; border-bottom: 1px solid #2f2f2f; }"));
        auto* vertical = new QVBoxLayout(w);
        vertical->setObjectName(QStringLiteral("verticalLayout"));
        vertical->setSpacing(0);
        vertical->setContentsMargins(0, 0, 0, 0);
        frameGroupLabel = new QFrame(w);
        frameGroupLabel->setObjectName(QStringLiteral("frame_groupLabel"));
        frameGroupLabel->setMinimumSize(0, 36);
        // 16777215 is Qt's own upper limit for a widget's size, so the width stays free while
        // minimum and maximum pin the height to 36.
        frameGroupLabel->setMaximumSize(16777215, 36);
        auto* row = new QHBoxLayout(frameGroupLabel);
        row->setObjectName(QStringLiteral("horizontalLayout"));
        row->setSpacing(10);
        // A margin of -1 leaves the right side to the style's default.
        row->setContentsMargins(15, 0, -1, 1);
        effectGroupName = new QLabel(frameGroupLabel);
        effectGroupName->setObjectName(QStringLiteral("effectGroupName"));
        effectGroupName->setMinimumWidth(98);
        effectGroupName->setMaximumWidth(160);
        effectGroupName->setTextFormat(Qt::PlainText);
        effectGroupName->setStyleSheet(QStringLiteral(
            "font-family: \"Roboto Bold\";\nfont-size: 12px;\nfont-weight : bold;\ncolor: #dddddd;\n\n"));
        effectGroupName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A placeholder until setTypeEffectName() is called; the group label below likewise waits
        // for highlightGroup().
        effectGroupName->setText(QStringLiteral("effect group name"));
        row->addWidget(effectGroupName);
        row->addStretch(1);
        auto* right = new QHBoxLayout();
        right->setObjectName(QStringLiteral("horizontalLayout_2"));
        right->setSpacing(5);
        right->addStretch(1);
        pbColorGroup = new QPushButton(frameGroupLabel);
        pbColorGroup->setObjectName(QStringLiteral("pb_colorGroup"));
        pbColorGroup->setFixedSize(12, 12);
        right->addWidget(pbColorGroup);
        groupLabel = new QLabel(frameGroupLabel);
        groupLabel->setObjectName(QStringLiteral("groupLabel"));
        groupLabel->setFixedWidth(64);
        // A group's name is the operator's text: never read as markup.
        groupLabel->setTextFormat(Qt::PlainText);
        groupLabel->setText(QStringLiteral("Group 0"));
        right->addWidget(groupLabel);
        pbRandom = new OV2::LearnablePushButton(frameGroupLabel);
        pbRandom->setObjectName(QStringLiteral("pb_random"));
        pbRandom->setFixedSize(20, 20);
        pbRandom->setIconSize(QSize(13, 13));
        pbRandom->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: #00000000; image: url(:/icones/effects/dice_26x26_c4c4c4.png); }\n"
            "QPushButton:hover { image: url(:/icones/effects/dice_26x26_ffffff.png); }"));
        right->addWidget(pbRandom);
        pbPresets = new QPushButton(frameGroupLabel);
        pbPresets->setObjectName(QStringLiteral("pb_presets"));
        pbPresets->setFixedSize(10, 14);
        pbPresets->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: #00000000; image: url(:/icones/effects/lightning_20x28.png); }\n"
            "QPushButton:hover { image: url(:/icones/effects/lightning_20x28_hovered.png); }"));
        right->addWidget(pbPresets);
        row->addLayout(right);
        vertical->addWidget(frameGroupLabel);
        frameAddShader = new QFrame(w);
        frameAddShader->setObjectName(QStringLiteral("frame_addShader"));
        frameAddShader->setFixedHeight(40);
        auto* shaderRow = new QHBoxLayout(frameAddShader);
        shaderRow->setObjectName(QStringLiteral("horizontalLayout_3"));
        shaderRow->setContentsMargins(10, 0, 20, 4);
        QFrame* area = frameAddShader;
        // Makes a divider that grows with the row. line_2 is then fixed to 12, so line_3 takes up
        // the free width.
        auto line = [area](const char* name) {
            auto* l = new QFrame(area);
            l->setObjectName(QString::fromLatin1(name));
            l->setFrameShape(QFrame::HLine);
            l->setFrameShadow(QFrame::Sunken);
            l->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            l->setStyleSheet(QStringLiteral("border-top : 1px solid #282828;\nborder-bottom : 1px solid #3d3d3d;\n"));
            return l;
        };
        QFrame* line2 = line("line_2");
        line2->setFixedWidth(12);
        shaderRow->addWidget(line2);
        auto* label = new QLabel(QStringLiteral("Add shaders"), frameAddShader);
        label->setObjectName(QStringLiteral("label"));
        label->setMinimumWidth(90);
        label->setStyleSheet(QStringLiteral("color : #d1d1d1;"));
        shaderRow->addWidget(label);
        shaderRow->addWidget(line("line_3"));
        addShader = new QComboBox(frameAddShader);
        addShader->setObjectName(QStringLiteral("add_shader"));
        addShader->setFixedWidth(16);
        addShader->setMaxVisibleItems(15);
        addShader->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        addShader->setIconSize(QSize(16, 16));
        addShader->setFrame(false);
        shaderRow->addWidget(addShader);
        vertical->addWidget(frameAddShader);
        // Connects slots named in the pattern on_object_signal to children by object name, which
        // is how add_shader reaches on_add_shader_currentIndexChanged(). It has to come last, when
        // the children exist and carry their names; renaming the box would lose the connection.
        QMetaObject::connectSlotsByName(w);
    }
};

OV_GroupLabel::OV_GroupLabel(QWidget* parent) : QWidget(parent), m_ui(new Ui)
{
    m_ui->setupUi(this);
    // The shader row stays hidden until an owner shows it through addShaderFrame().
    m_ui->frameAddShader->hide();
    // These two handlers do not follow the on_object_signal pattern, so they need explicit
    // connections.
    connect(m_ui->pbPresets, &QPushButton::clicked, this, &OV_GroupLabel::onPbPresetsClicked);
    connect(m_ui->pbRandom, &QPushButton::clicked, this, &OV_GroupLabel::onPbRandomClicked);
    // The timers have no parent, so the destructor has to delete them.
    m_randomTooltipTimer = new QTimer;
    m_presetsTooltipTimer = new QTimer;
    for (QTimer* timer : {m_randomTooltipTimer, m_presetsTooltipTimer}) {
        // One shot after 500 ms: the tooltip appears once per hover, and not at all when the
        // pointer leaves sooner.
        timer->setSingleShot(true);
        timer->setInterval(500);
    }
    // Asks Qt to send the HoverEnter and HoverLeave events that eventFilter() waits for.
    m_ui->pbRandom->setAttribute(Qt::WA_Hover);
    m_ui->pbPresets->setAttribute(Qt::WA_Hover);
    // Installed only now, because eventFilter() uses the timers created above.
    m_ui->pbRandom->installEventFilter(this);
    m_ui->pbPresets->installEventFilter(this);
    // The cursor position is read when the timer fires, so the tooltip follows a pointer that
    // moved within the button meanwhile.
    connect(m_randomTooltipTimer, &QTimer::timeout, this,
            [this] { QToolTip::showText(QCursor::pos(), QStringLiteral("Randomize values"), m_ui->pbRandom); });
    connect(m_presetsTooltipTimer, &QTimer::timeout, this,
            [this] { QToolTip::showText(QCursor::pos(), QStringLiteral("Group Effects presets"), m_ui->pbPresets); });
    // The command name comes out as "SelectedSeq / SelectedGroup / Group Effects / Randomize".
    OV2::learnableRegistry().registerButton(m_ui->pbRandom,
                                 QStringLiteral("SelectedSeq / SelectedGroup / %1 / Randomize").arg(QStringLiteral("Group Effects")),
                                 true);
}

OV_GroupLabel::~OV_GroupLabel()
{
    delete m_randomTooltipTimer;
    delete m_presetsTooltipTimer;
    delete m_ui;
}

QLabel* OV_GroupLabel::groupLabel() const { return m_ui->groupLabel; }
QLabel* OV_GroupLabel::effectGroupName() const { return m_ui->effectGroupName; }
QPushButton* OV_GroupLabel::colorSwatch() const { return m_ui->pbColorGroup; }
OV2::LearnablePushButton* OV_GroupLabel::randomButton() const { return m_ui->pbRandom; }
QPushButton* OV_GroupLabel::presetsButton() const { return m_ui->pbPresets; }
QComboBox* OV_GroupLabel::addShaderBox() const { return m_ui->addShader; }
QFrame* OV_GroupLabel::addShaderFrame() const { return m_ui->frameAddShader; }

void OV_GroupLabel::setTypeEffectName(QString name) { m_ui->effectGroupName->setText(name); }

// Shows the group's colour and name. Only the name stays live, through a connection to the
// backend; the colour is read once per call. A null group leaves the previous one on display.
void OV_GroupLabel::highlightGroup(const OV_GroupContent* group)
{
    if (!group)
        return;
    // Without this, renaming a group highlighted earlier would overwrite the label of the present
    // one.
    if (m_nameConnection)
        disconnect(m_nameConnection);
    OV2::GroupBackend* backend = group->groupBackend();
    m_nameConnection = connect(backend, &OV2::GroupBackend::nameChanged, m_ui->groupLabel, &QLabel::setText);
    m_ui->pbColorGroup->setStyleSheet(QStringLiteral(" QPushButton { border : none; border-radius : 0px ;  "
                                                     "background-color : ")
                                      + backend->color().name() + QStringLiteral(" ; }"));
    m_ui->pbColorGroup->show();
    m_ui->groupLabel->setText(backend->name());
    m_ui->groupLabel->setToolTip(QStringLiteral("Indicates the active group (see Layer list on the left).\nEffects "
                                                "in this panel apply to the whole group."));
}

// Randomizes the effects of the current group. A click while an earlier randomization is still
// running is dropped.
void OV_GroupLabel::onPbRandomClicked(bool)
{
    if (!OV2::SequenceManager::exists() || m_randomizing)
        return;
    // The completion may arrive after this widget is gone; the guarded pointer is then null and
    // the flag is left alone.
    QPointer<OV_GroupLabel> self(this);
    // Cleared on the GUI thread whichever way the randomization ends: with
    // no group to randomize, without a target, or by its completion.
    auto done = [self] {
        OV2::postToGuiThread([self] {
            if (self)
                self->m_randomizing = false;
        });
    };
    // Set before randomize() is called, so that a completion arriving at once is not overwritten
    // by a late true.
    m_randomizing = true;
    bool started = false;
    // The lambda sets the local started by reference and the code below reads it straight after,
    // so this relies on the lambda running within the call.
    OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
        OV2::PresetTarget* target = group.groupBackend()->groupEffectsBackend()->presetTarget(0);
        if (!target)
            return;
        started = true;
        target->randomize(true, done);
    });
    // No randomization began, so done will never run; without this reset the button would ignore
    // every later click.
    if (!started)
        m_randomizing = false;
}

void OV_GroupLabel::onPbPresetsClicked(bool)
{
    if (!OV2::SequenceManager::exists())
        return;
    // Both branches give the label's top left corner in screen coordinates: pos() is relative to
    // the parent, so the parent maps it, and a label without a parent maps its own origin.
    const QPoint at = parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint(0, 0));
    OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
        // A group without a target at 0 opens no menu.
        if (OV2::PresetTarget* target = group.groupBackend()->groupEffectsBackend()->presetTarget(0))
            OV2::PresetsMenu::open(at, OV2::PresetType::GroupEffectsPreset, target);
    });
}

// The position in the list is the number that shaderAdded() carries: "Blur" gives 2 and "Twist"
// 15. Reordering or inserting names therefore changes what receivers get. The match is exact and
// case-sensitive; other text gives -1.
int OV_GroupLabel::shaderNumber(const QString& text)
{
    static const char* const names[] = {"Black & White", "Blue",   "Blur",   "Contrast", "Convergence", "Cut Slider",
                                        "Glow",          "Green",  "Noise",  "Old TV",   "Red",         "Shaker",
                                        "Slitscan",      "Strobe", "Swell",  "Twist"};
    // The bound repeats the length of the list, so both have to change together.
    for (int i = 0; i < 16; ++i)
        if (text == QLatin1String(names[i]))
            return i;
    return -1;
}

// Turns a picked entry into one shaderAdded() and takes it off the list. The number comes from the
// name, not from the row, because rows shift as entries are removed.
void OV_GroupLabel::on_add_shader_currentIndexChanged(const QString& text)
{
    const int number = shaderNumber(text);
    if (number < 0)
        return;
    // Moving to entry 0 comes before the removal, since removing the current entry would make the
    // box select a neighbour and report that as a pick. The move itself calls this slot again with
    // the text of entry 0, which has to be no shader name so that the nested call returns early.
    m_ui->addShader->setCurrentIndex(0);
    const int index = m_ui->addShader->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_ui->addShader->removeItem(index);
    emit shaderAdded(number);
}

// Picks the timer of the hovered button, starts it on entry and stops it on leaving. It returns
// false throughout, so the buttons still receive their events.
bool OV_GroupLabel::eventFilter(QObject* watched, QEvent* event)
{
    QTimer* timer = watched == m_ui->pbRandom ? m_randomTooltipTimer
                    : watched == m_ui->pbPresets ? m_presetsTooltipTimer
                                                  : nullptr;
    if (timer) {
        if (event->type() == QEvent::HoverEnter)
            timer->start();
        else if (event->type() == QEvent::HoverLeave)
            timer->stop();
    }
    return false;
}
