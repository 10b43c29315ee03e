/*
 * Builds the mode list and the LFO speed row that animable editors embed, and decides which style
 * sheet dresses those editors. Icons, the combo style, the style-change filter and the item models
 * are made on first use and kept in function statics, so dozens of editors share them.
 * LfoSpeedControls relays box edits with the boxes' units turned into hertz and cycles, and leaves
 * plain value changes to its owner's connections. An editor's rules come either from a host
 * prepared by hostAnimableEditors or from a sheet the editor sets on itself when polished; both
 * are built from one table, so they agree.
 */
#include "app/Interface/ov_widgets/animationmodecontrols.h"

#include "app/Interface/ov_widgets/learnabledoublespinbox.h"
#include "app/Interface/ov_widgets/learnablespinbox.h"
#include "app/Interface/ov_widgets/ov_settingsrow.h"
#include "app/Interface/ov_widgets/ov_widget_tempospinbox.h"
#include "src/ressource/tempo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>

namespace OV2 {

// Each rule has to end in a newline and hold no other: scopedRules splits sheets there. The object
// names are those the LfoSpeedControls constructor gives its buttons and frame.
const char* const kSpeedOrTempoButtonsStyle =
    "QPushButton#pb_modeTempo, QPushButton#pb_modeTime { background-color: #3d3d3d; color: #808080; "
    "border: 1px solid #111111; }\n"
    "QPushButton#pb_modeTempo:checked, QPushButton#pb_modeTime:checked { background-color: #ffb11b; color: #232323; }\n"
    "QPushButton#pb_modeTempo:disabled, QPushButton#pb_modeTime:disabled { background-color: #232323; }\n"
    "QPushButton#pb_modeTempo:checked:disabled, QPushButton#pb_modeTime:checked:disabled { background-color: #777777; }\n"
    "QPushButton#pb_modeTempo { border-top-left-radius: 3px; border-bottom-left-radius: 3px; }\n"
    "QPushButton#pb_modeTime { border-top-right-radius: 3px; border-bottom-right-radius: 3px; }\n"
    "QFrame#frame_timeMode { border: none; }\n";

// Source lines without a newline escape continue the same rule. Eight-digit colours are alpha
// first in Qt, so #80FFFFFF is white at about half opacity.
const char* const kAnimableEditorStyle =
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; border-radius: 2px; "
    "font-size: 11px; padding-left: 1px; }\n"
    "QAbstractSpinBox:disabled { color: #80FFFFFF; }\n"
    "QLabel { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n"
    "QLabel#label_phase { font-size: 11px; }\n"
    "QComboBox { background: transparent; border: none; color: white; padding-left: 2px; padding-right: 2px; }\n"
    "QComboBox:disabled { background-color: #303030; color: #80e6e6e6; }\n"
    "QComboBox::down-arrow { image: url(:/icones/arrows/down.png); height: 4px; }\n"
    "QComboBox::down-arrow:disabled { image: url(:/icones/arrows/down_disabled.png); }\n"
    "QComboBox::drop-down { width: 6px; subcontrol-position: bottom right; border: none; }\n"
    "QComboBox QAbstractItemView { background-color: #3d3d3d; color: #e6e6e6; selection-background-color: #ffb11b; "
    "selection-color: #232323; outline: none; }\n";

namespace {

// A panel holds dozens of editors: each icon is read once, by its folder
// and stem.
QIcon cachedIcon(const char* folder, const char* stem, void (*read)(QIcon&, const QString& prefix))
{
    // Keyed by folder and stem, as in "lfos/sine", so equal stems in two folders stay apart.
    // `read` runs on the first request for a key; later callers get that icon whatever reader they
    // pass.
    static QHash<QByteArray, QIcon> icons;
    const QByteArray key = QByteArray(folder) + '/' + stem;
    auto found = icons.find(key);
    if (found != icons.end())
        return *found;
    QIcon icon;
    read(icon, QStringLiteral(":/icones/%1/%2").arg(QLatin1String(folder), QLatin1String(stem)));
    icons.insert(key, icon);
    return icon;
}

} // namespace

QIcon animationModeIcon(const char* stem)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer cachedIcon
    // takes.
    return cachedIcon("lfos", stem, [](QIcon& icon, const QString& prefix) {
        icon.addFile(prefix + QStringLiteral("_e6e6e6_38x18.png"), QSize(), QIcon::Normal);
        icon.addFile(prefix + QStringLiteral("_232323_38x18.png"), QSize(), QIcon::Selected);
    });
}

QStyle* editorComboStyle()
{
    // The QPointer turns null when the application deletes the style, so no dangling style is
    // handed out. The result is null if the style cannot be created, and callers have to check.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        // QWidget::setStyle takes no ownership, so the application object owns the shared style.
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

namespace {
// Half of the 38x18 in the icon file names. The closed box and the popup both use it.
const QSize kModeIconSize(19, 9);

// On a style change QComboBox renews its list's item delegate, which makes
// the popup list. A list made later takes the style then in force, so until
// the popup exists a mode list only repaints (its size is fixed: no size
// hint to renew). Editors restyle their mode lists when they are placed.
class PopupOnFirstOpen : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::StyleChange)
            return false;
        // The cast is unchecked, so this filter may be installed on combo boxes only.
        auto* box = static_cast<QComboBox*>(watched);
        // QComboBox keeps its popup in a QFrame that is its direct child. Finding one means the
        // list exists and has to receive the style change.
        if (box->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
            return false;
        box->update();
        // Swallowing the event keeps it from QComboBox's own handler, which would create the
        // popup; the update() above still shows the new style.
        return true;
    }
};

QObject* popupOnFirstOpen()
{
    // The filter holds no state, so one object serves every mode list.
    static QPointer<QObject> filter;
    if (!filter)
        filter = new PopupOnFirstOpen(QCoreApplication::instance());
    return filter;
}

// The mode lists of one table share one list of items: a panel holds dozens
// of them, and a list's own choice is its current index.
QStandardItemModel* sharedModeModel(const AnimationModeEntry (&modes)[kAnimationModeCount], const char* context)
{
    // The key is the address of the table, not its contents: a table has to stay in place for as
    // long as its lists are used. Since the model is filled once, `context` counts only on the
    // first call for a table.
    static QHash<const void*, QPointer<QStandardItemModel>> models;
    QPointer<QStandardItemModel>& model = models[&modes];
    if (!model) {
        model = new QStandardItemModel(QCoreApplication::instance());
        for (const AnimationModeEntry& entry : modes) {
            auto* item = new QStandardItem(animationModeIcon(entry.icon), QCoreApplication::translate(context, entry.text));
            item->setSizeHint(QSize(34, 20));
            model->appendRow(item);
        }
    }
    return model;
}
} // namespace

AnimationModeBox::AnimationModeBox(QWidget* parent, const AnimationModeEntry (&modes)[kAnimationModeCount],
                                   const char* context)
    : LearnableComboBox(parent)
{
    setObjectName(QStringLiteral("cb_mode"));
    setFixedSize(32, 20);
    setMaxVisibleItems(kAnimationModeCount);
    // Installed before setStyle, whose StyleChange event would otherwise reach QComboBox and
    // create the popup during construction.
    installEventFilter(popupOnFirstOpen());
    if (QStyle* style = editorComboStyle())
        setStyle(style);
    setModel(sharedModeModel(modes, context));
}

void AnimationModeBox::showPopup()
{
    // The icon size doubles as the mark of a first opening: it differs from kModeIconSize until
    // this block has run. view() creates the popup, so it is not called any earlier.
    if (iconSize() != kModeIconSize) {
        setIconSize(kModeIconSize);
        view()->setMinimumWidth(110);
    }
    LearnableComboBox::showPopup();
}

void AnimationModeBox::paintEvent(QPaintEvent*)
{
    // QComboBox's own painting, with the modes' icon size.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The box's own icon size is set only on the first opening; setting it in the option makes the
    // closed box look the same before and after.
    option.iconSize = kModeIconSize;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

namespace {

// The animable editor classes and the rules of each beside the shared ones,
// one rule a line.
struct AnimableEditorRules
{
    // Serves both as the name given to inherits() and as the type selector that scopes the rules
    // in a host's sheet.
    const char* className;
    const char* ownRules;
    // Whether the editor's sheet holds the speed or tempo buttons' rules
    // (an editor that makes them on a late row gives that row their sheet).
    bool withSpeedOrTempo;
};

// rulesOf takes the first entry that matches, derived classes included, so a more derived class
// belongs before its base.
const AnimableEditorRules kAnimableEditors[] = {
    // The line beside the mode list, shown once the value is animated.
    {"OV_Widget_SlidersMode",
     "QWidget#widget_line { background-color: transparent; }\n"
     "QWidget#widget_line[animated=\"true\"] { background-color: #606060; }\n",
     false},
    {"OV_Widget_Color",
     "QPushButton { border-radius: 2px; color: #808080; }\n"
     "QPushButton:checked { color: #ffb11b; }\n"
     "OV_Widget_ColorDisplay#color_simple, OV_Widget_ColorDisplay#color_left, OV_Widget_ColorDisplay#color_right, "
     "QFrame#gradientFrame { border: none; }\n",
     true},
};

// Set on a host by hostAnimableEditors and read by styledByHost.
const char* const kEditorHostProperty = "ov_animableEditorHost";

// The editor's own rules come last, so at equal weight they win over the shared ones.
QString editorSheet(const AnimableEditorRules& editor)
{
    return QLatin1String(kAnimableEditorStyle) +
           QLatin1String(editor.withSpeedOrTempo ? kSpeedOrTempoButtonsStyle : "") + QLatin1String(editor.ownRules);
}

// The rules of `sheet`, one a line, with each selector narrowed to the
// descendants of `scope`: every selector gains the same type, so the rules
// keep their order of weight among themselves.
QString scopedRules(const char* scope, const QString& sheet)
{
    QString scoped;
    for (const QString& rule : sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only the text before the brace is split at commas, so commas inside declarations
        // survive. With scope OV_Widget_Color, "QLabel#label_phase { font-size: 11px; }" becomes
        // "OV_Widget_Color QLabel#label_phase { font-size: 11px; }". Every line needs a brace.
        const int brace = rule.indexOf(QLatin1Char('{'));
        QStringList selectors;
        for (const QString& selector : rule.left(brace).split(QLatin1Char(',')))
            selectors << QLatin1String(scope) + QLatin1Char(' ') + selector.trimmed();
        scoped += selectors.join(QStringLiteral(", ")) + QLatin1Char(' ') + rule.mid(brace) + QLatin1Char('\n');
    }
    return scoped;
}

// Null for a widget of no listed class, which then gets no sheet.
const AnimableEditorRules* rulesOf(const QWidget* editor)
{
    for (const AnimableEditorRules& rules : kAnimableEditors)
        if (editor->inherits(rules.className))
            return &rules;
    return nullptr;
}

bool styledByHost(const QWidget* editor)
{
    // The search stops at the first ancestor with a sheet: an unmarked one hides a host further
    // up. Without any such ancestor the answer is false.
    for (const QWidget* above = editor->parentWidget(); above; above = above->parentWidget())
        if (!above->styleSheet().isEmpty())
            return above->property(kEditorHostProperty).toBool();
    return false;
}

} // namespace

void hostAnimableEditors(QWidget* host)
{
    // Built on the first call and reused for every later host.
    static const QString rules = [] {
        QString all;
        for (const AnimableEditorRules& editor : kAnimableEditors)
            all += scopedRules(editor.className, editorSheet(editor));
        return all;
    }();
    // A sheet of bare declarations applies to the host and all below it, as
    // Qt reads it: it becomes a rule of its own before the editors'.
    QString sheet = host->styleSheet();
    // For example, "color: white" becomes "* { color: white }"; left bare, it could not be
    // followed by further rules.
    if (!sheet.isEmpty() && !sheet.contains(QLatin1Char('{')))
        sheet = QStringLiteral("* { ") + sheet + QStringLiteral(" }");
    if (!sheet.isEmpty())
        sheet += QLatin1Char('\n');
    // Marked before the sheet is set, so an editor that looks upward while the sheet is applied
    // already finds the mark.
    host->setProperty(kEditorHostProperty, true);
    host->setStyleSheet(sheet + rules);
}

void styleAnimableEditorOnPolish(QWidget* editor, const QEvent* event)
{
    // A parent change before the first polish is ignored, because the Polish event still to come
    // makes the same check.
    const bool placed = event->type() == QEvent::Polish ||
                        (event->type() == QEvent::ParentChange && editor->testAttribute(Qt::WA_WState_Polished));
    // An editor with a sheet keeps it. One that relied on a host and moves to a parent without one
    // has no sheet, so it gets its own here.
    if (!placed || !editor->styleSheet().isEmpty() || styledByHost(editor))
        return;
    if (const AnimableEditorRules* rules = rulesOf(editor))
        editor->setStyleSheet(editorSheet(*rules));
}

namespace {

// The switch's icon by its stem ("bpm", "clock").
QIcon speedOrTempoIcon(const char* stem)
{
    // No file covers disabled and unchecked; QIcon derives that picture from the others.
    return cachedIcon("time-tempo", stem, [](QIcon& icon, const QString& prefix) {
        icon.addFile(prefix + QStringLiteral("_off.png"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(prefix + QStringLiteral("_on.png"), QSize(), QIcon::Normal, QIcon::On);
        icon.addFile(prefix + QStringLiteral("_on.png"), QSize(), QIcon::Disabled, QIcon::On);
    });
}

QPushButton* makeSpeedOrTempoButton(QWidget* parent, const char* name, const char* iconStem, bool checked)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(20);
    button->setMaximumSize(21, 20);
    button->setIcon(speedOrTempoIcon(iconStem));
    button->setIconSize(QSize(11, 11));
    button->setCheckable(true);
    button->setChecked(checked);
    // Auto-exclusive works among buttons of one parent, so the two have to share theirs. A click
    // on the checked button then cannot leave both unchecked.
    button->setAutoExclusive(true);
    return button;
}

QHBoxLayout* rowLayout(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The box's minimum is not set here and stays that of its class.
template<class Box>
Box* smallBox(QWidget* parent, const char* name, int width, float maximum, int decimals)
{
    auto* box = new Box(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(width, 20);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setMaximum(maximum);
    box->setDecimals(decimals);
    return box;
}

} // namespace

LfoSpeedControls::LfoSpeedControls(QWidget* row, QHBoxLayout* layout, const Look& look) : QObject(row), m_look(look)
{
    m_speedRow = new QWidget(row);
    m_speedRow->setObjectName(QStringLiteral("widget_speed"));
    QHBoxLayout* speedLayout = rowLayout(m_speedRow, 6);
    auto* timeMode = new QFrame(m_speedRow);
    timeMode->setObjectName(QStringLiteral("frame_timeMode"));
    timeMode->setFixedSize(42, 20);
    QHBoxLayout* timeLayout = rowLayout(timeMode, 0);
    // Tempo starts checked, matching the speed box hidden below; the two have to change together.
    m_modeTempo = makeSpeedOrTempoButton(timeMode, "pb_modeTempo", "bpm", true);
    m_modeTime = makeSpeedOrTempoButton(timeMode, "pb_modeTime", "clock", false);
    timeLayout->addWidget(m_modeTempo);
    timeLayout->addWidget(m_modeTime);
    m_tempo = new OV_Widget_TempoSpinbox(m_speedRow);
    m_tempo->setObjectName(QStringLiteral("sb_lfoTempo"));
    m_tempo->setFixedSize(look.tempoWidth, 20);
    m_tempo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The box counts tenths of a hertz: its maximum of 100 means 10 Hz.
    m_speed = smallBox<LearnableDoubleSpinBox>(m_speedRow, "sb_lfoSpeed", look.speedWidth, 100.f, look.decimals);
    m_speed->hide();
    speedLayout->addWidget(timeMode);
    speedLayout->addWidget(m_tempo);
    speedLayout->addWidget(m_speed);

    m_phaseRow = new QWidget(row);
    m_phaseRow->setObjectName(QStringLiteral("widget_phase"));
    QHBoxLayout* phaseLayout = rowLayout(m_phaseRow, 6);
    auto* phaseLabel = new QLabel(QStringLiteral("Phase"), m_phaseRow);
    phaseLabel->setObjectName(QStringLiteral("label_phase"));
    m_phase = smallBox<LearnableSpinBox>(m_phaseRow, "sb_lfoPhase", 42, 360.f, look.decimals);
    phaseLayout->addWidget(phaseLabel);
    phaseLayout->addWidget(m_phase);
    // Starts hidden; the owner shows it through phaseRow().
    m_phaseRow->hide();
    layout->addWidget(m_speedRow);
    layout->addWidget(m_phaseRow);

    // The changes of the boxes and the mode buttons reach the owner's own
    // slots (the owner connects them); the edits are relayed from here.
    connect(m_tempo, &OV_Widget_TempoSpinbox::tempoMultiplierEdited, this, &LfoSpeedControls::tempoMultiplierEdited);
    // From tenths to hertz: a step from 25 to 30 is reported as 2.5 to 3.0.
    connect(m_speed, &OV_CustomSpinBox::valueEdited, this,
            [this](float oldValue, float newValue) { emit frequencyEdited(oldValue * 0.1f, newValue * 0.1f); });
    // In cycles, as phase() and setPhase speak.
    connect(m_phase, &OV_CustomSpinBox::valueEdited, this,
            [this](float oldValue, float newValue) { emit phaseEdited(oldValue * 0.01f, newValue * 0.01f); });

    // The watched choice is "tempo" while the signal speaks of "speed", hence the negation.
    watchChoiceEdits<bool>(
        this, {m_modeTempo, m_modeTime}, [this] { return isTempoMode(); },
        [this](bool, bool tempo) { emit speedOrTempoModeEdited(!tempo); });
}

bool LfoSpeedControls::isTempoMode() const
{
    return m_modeTempo->isChecked();
}

void LfoSpeedControls::setTempoMode(bool tempo)
{
    // Both calls are needed. An auto-exclusive button that is checked refuses setChecked(false),
    // so when leaving tempo mode the first call does nothing, and checking the time button is what
    // clears the tempo button.
    m_modeTempo->setChecked(tempo);
    m_modeTime->setChecked(!tempo);
    // Called outright, so the boxes are shown and the mode reported even if neither button
    // toggled.
    applySpeedMode(!tempo);
}

void LfoSpeedControls::applySpeedMode(bool speed)
{
    m_speed->setVisible(speed);
    m_tempo->setVisible(!speed);
    // The mode goes out before its value, so a receiver of the value already knows which mode it
    // belongs to.
    emit speedOrTempoModeChanged(speed);
    if (speed)
        emit frequencyChanged(frequency());
    else
        emit tempoMultiplierChanged(tempoMultiplier());
}

float LfoSpeedControls::tempoMultiplier() const
{
    return m_tempo->tempoMultiplier();
}

void LfoSpeedControls::setTempoMultiplier(float multiplier)
{
    m_tempo->setTempoMultiplier(multiplier);
}

float LfoSpeedControls::currentTempo()
{
    return float(Tempo::instance().bpm());
}

float LfoSpeedControls::frequency() const
{
    // With a multiplier of 2 at 120 beats per minute this gives 2 * 120 / 60 = 4 Hz. Without
    // frequencyFollowsTempo the speed box is read even in tempo mode, although it is hidden then.
    if (m_look.frequencyFollowsTempo && isTempoMode())
        return tempoMultiplier() * currentTempo() / 60.0f;
    return m_speed->value() * 0.1f;
}

void LfoSpeedControls::setFrequency(float f)
{
    // Without decimals, 2.54 Hz becomes 25.4 tenths, is stored as 25 and reads back as 2.5. The
    // speed box is written in either mode, so in a tempo mode that frequency() follows, the new
    // value shows only after switching to speed.
    const float tenths = f * 10.0f;
    m_speed->setValue(m_look.decimals == 0 ? float(std::round(double(tenths))) : tenths);
}

float LfoSpeedControls::phase() const
{
    return m_phase->value() * 0.01f;
}

void LfoSpeedControls::setPhase(float p)
{
    // Rounded to whole hundredths of a cycle whatever the look's decimals: 0.256 is stored as 26
    // and reads back as 0.26. The phase is not wrapped into one cycle here.
    m_phase->setValue(float(std::lround(p * 100.0f)));
}

} // namespace OV2
