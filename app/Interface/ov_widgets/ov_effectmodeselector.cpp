/*
 * Builds a foldable card of exclusive mode buttons from a spec table, adds a button for each
 * shader look of the spec's category, and keeps the current mode in step with the checked button.
 * A user's click passes through two slots: the toggle changes the mode and announces it, then the
 * click reports the edit with the old and new modes. setModeCode changes the mode from code and
 * announces it without an edit. Buttons, their specs and their command names are matched by index,
 * so the three must be built in the same order. connectControls has to run before clicks have any
 * effect.
 */
#include "app/Interface/ov_widgets/ov_effectmodeselector.h"

#include "app/Effects/shaderlooks.h"
#include "app/learnableregistry.h"
#include "app/Interface/ov_widgets/ov_modeselectortitlebar.h"
#include "app/widgeticons.h"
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

// The flag from watchDestruction travels with the button pointer in both registrations, so that a
// holder of the pointer can tell when the button is gone.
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

// The stem "abc" with the state "off" gives :/icones/effects_type/abc_32x32_off.png, so a stem
// needs one picture for each of the states off, hover, selected and on.
QString imageRule(const QString& selector, const char* stem, const char* state)
{
    return selector + QStringLiteral(" { image : url(:/icones/effects_type/") + QString::fromLatin1(stem) +
           QStringLiteral("_32x32_") + QString::fromLatin1(state) + QStringLiteral(".png); }\n");
}

// A button with its own file has one picture for all its states, so borders tell them apart:
// orange when checked with the effect active, grey when checked without it, and a thinner grey one
// under the mouse.
QString fileImageRules(const QString& button, const char* file)
{
    const QString image = QStringLiteral(" { image : url(") + QString::fromUtf8(file) + QStringLiteral("); }\n");
    return button + image +
           QStringLiteral("QWidget#ItemContainer[effectActivate=\"false\"] ") + button +
           QStringLiteral(":checked { border: 2px solid #a2a2a2; border-radius: 4px; }\n"
                          "QWidget#ItemContainer[effectActivate=\"true\"] ") + button +
           QStringLiteral(":checked { border: 2px solid #f0a030; border-radius: 4px; }\n") + button +
           QStringLiteral(":hover:!checked { border: 1px solid #a2a2a2; border-radius: 4px; }\n");
}

// The place after the table's buttons: the row below the lowest one, from
// the leftmost column, filling rows as wide as the table's widest.
std::pair<int, int> placeAfter(const std::vector<ModeButtonSpec>& buttons, int extra)
{
    int lastRow = 0, firstColumn = 0, lastColumn = 0;
    // The first button seeds all three bounds; a minimum started from 0 would report column 0 for
    // a table that begins at column 1.
    bool first = true;
    for (const ModeButtonSpec& b : buttons) {
        lastRow = first ? b.row : std::max(lastRow, b.row);
        firstColumn = first ? b.column : std::min(firstColumn, b.column);
        lastColumn = first ? b.column : std::max(lastColumn, b.column);
        first = false;
    }
    // For a table over rows 0 to 1 and columns 0 to 4 the width is 5: extra 0 lands at row 2,
    // column 0, and extra 7 at row 2 + 1 = 3, column 2.
    const int width = lastColumn - firstColumn + 1;
    return {lastRow + 1 + extra / width, firstColumn + extra % width};
}

QString styleSheetOf(const ModeSelectorSpec& spec, const std::vector<ModeButtonSpec>& buttons)
{
    QString sheet = QStringLiteral("QFrame#") + QString::fromLatin1(spec.frameName) +
                    QStringLiteral(" { border: 2px solid #232323; border-radius: 4px; }\n"
                                   "QWidget#ItemContainer { border-top: 1px solid #464646; background: #3d3d3d; }\n"
                                   "QFrame#frame { background: #3d3d3d; }\n"
                                   "QPushButton { border: none; width: 34px; height: 34px; }\n");
    for (const ModeButtonSpec& b : buttons) {
        const QString button = QStringLiteral("QPushButton#") + QString::fromLatin1(b.name);
        if (b.imageFile) {
            sheet += fileImageRules(button, b.imageFile);
            continue;
        }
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
    : OV_EffectSubGroupProperties(parent), m_spec(spec), m_buttonSpecs(spec.buttons, spec.buttons + spec.buttonCount)
{
    OV2::initWidgetIcons();
    int looks = 0;
    for (const OV2::ShaderLookRow& look : OV2::shaderLookRows()) {
        // A spec whose looks are None gets the table's buttons alone.
        if (spec.looks == OV2::EffectType::None || look.spec.category != spec.looks)
            continue;
        // A title "Soft Glow" gives the word "SoftGlow" and the object name pb_look_softglow.
        // commandNames strips the spaces the same way, so change both together.
        const QString word = QString(look.spec.title).remove(QLatin1Char(' '));
        // The spec's fields are bare char pointers, so the bytes are kept in m_lookTexts. Its
        // entries must stay unchanged for as long as the button specs are in use.
        auto text = [this](const QString& t) { return m_lookTexts.emplace_back(t.toUtf8()).constData(); };
        ModeButtonSpec b{};
        b.name = text(QStringLiteral("pb_look_") + word.toLower());
        // Counted from the table alone, not from the growing m_buttonSpecs: the counter already
        // covers the looks placed so far, and they would otherwise be counted twice.
        std::tie(b.row, b.column) = placeAfter({spec.buttons, spec.buttons + spec.buttonCount}, looks++);
        b.tooltip = text(look.spec.title);
        b.imageStem = "";
        b.mode = OV2::toInt(look.effect);
        b.title = text(look.spec.title);
        b.learnable = text(word);
        b.imageFile = text(look.spec.icon);
        m_buttonSpecs.push_back(b);
    }
    setWindowTitle(QStringLiteral("Form"));
    // The looks' rows below the table's grow the card.
    const int lookRows = looks == 0 ? 0
                                    : placeAfter(m_buttonSpecs, 0).first -
                                          placeAfter({spec.buttons, spec.buttons + spec.buttonCount}, 0).first;
    // With the table on rows 0 and 1, five columns wide, seven looks fill rows 2 and 3: the next
    // free row goes from 2 to 4, which adds 2 x 40 = 80 pixels.
    resize(270, spec.initialHeight + lookRows * 40);
    setFixedWidth(270);
    setStyleSheet(styleSheetOf(spec, m_buttonSpecs));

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

    // m_buttons[i] belongs to m_buttonSpecs[i]. The slots, the title and the lookup by mode rely
    // on this shared index, so neither list may be reordered or filtered alone.
    for (const ModeButtonSpec& b : m_buttonSpecs) {
        auto* button = new OV2::LearnablePushButton(frame);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(32, 32);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QCoreApplication::translate(spec.className, b.tooltip));
        button->setToolTipDuration(10000);
        button->setIconSize(QSize(32, 32));
        button->setCheckable(true);
        // The buttons have the same parent frame, which is what makes them exclude each other; a
        // click on the checked one leaves it checked.
        button->setAutoExclusive(true);
        if (spec.transparentButtons)
            button->setStyleSheet(QStringLiteral("background: transparent;"));
        grid->addWidget(button, b.row, b.column);
        m_buttons.push_back(button);
    }
    // The spec needs at least one table button and an initialButton within the table. Nothing is
    // connected yet, so the first check emits no mode change, and the mode is stored by hand.
    m_buttons[std::size_t(spec.initialButton)]->setChecked(true);
    m_mode = spec.buttons[spec.initialButton].mode;
    m_modeBeforeClick = m_mode;

    m_titleBar->setIcon(QString::fromLatin1(kUnfoldedIcon));
    updateModeTitle();
    // Both :checked picture rules select on this property; without a value the checked button
    // would keep its unchecked look.
    m_itemContainer->setProperty("effectActivate", spec.initialEffectActive);
}

OV_EffectModeSelector::~OV_EffectModeSelector() = default;

// Separate from the constructor because metaObject() is virtual: while this class is being
// constructed it does not yet know the slots a subclass declares. Call it once, from the
// subclass's constructor or later; a second call would connect everything twice.
void OV_EffectModeSelector::connectControls()
{
    const QMetaObject* meta = metaObject();
    // The slot is given as a normalized signature. An unknown one has index -1, which yields an
    // invalid method, and then nothing is connected, not even the folding by the title bar.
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

// A change of button toggles two of them: the old one arrives here unchecked and is dropped, the
// new one carries the change. Changes made by setModeCode are dropped too, since that method
// announces them itself.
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
    const int code = m_buttonSpecs[std::size_t(found - m_buttons.begin())].mode;
    if (code == m_mode)
        return;
    // The old mode is saved before it is overwritten, for the click that follows. Mode and title
    // are up to date before the signal goes out, so a listener reads the new state.
    m_modeBeforeClick = m_mode;
    m_editPending = true;
    m_mode = code;
    updateModeTitle();
    emitModeChanged();
}

void OV_EffectModeSelector::modeButtonClicked()
{
    // Qt emits clicked after toggled. Going from mode 2 to 5, the toggle leaves the edit pending
    // and this reports (2, 5); another click on the same button toggles nothing, so there is no
    // edit to report.
    if (!m_editPending)
        return;
    m_editPending = false;
    emitModeEdited(m_modeBeforeClick, m_mode);
}

// Returns false and keeps the mode when no button has the code. A code already current returns
// true without a signal.
bool OV_EffectModeSelector::setModeCode(int code)
{
    OV2::LearnablePushButton* button = buttonOfMode(code);
    if (!button) {
        qWarning().noquote() << m_spec.className << ": no mode" << code << "; the mode stays" << m_mode;
        return false;
    }
    // Cleared even when the mode stays the same: if a listener of the toggle calls this before the
    // click arrives, that click reports no edit.
    m_editPending = false;
    if (code == m_mode)
        return true;
    // setChecked runs the toggle slot before it returns, and without the flag that slot would take
    // the change for a user's edit.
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
    for (std::size_t i = 0; i < m_buttonSpecs.size(); ++i)
        if (m_buttonSpecs[i].mode == code)
            return m_buttons[i];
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
    // The title follows the checked button, not m_mode, so the check has to move before this is
    // called. With no button checked the old title stays.
    const int index = checkedIndex();
    if (index >= 0)
        m_titleBar->setTitle(QString::fromUtf8(m_buttonSpecs[std::size_t(index)].title));
}

bool OV_EffectModeSelector::isFolded() const
{
    // isHidden() reports only the container's own hiding; a test on isVisible() would call the
    // card folded whenever its window is not shown.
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
    // Polishing all the buttons again is costly, so an unchanged state stops here.
    if (m_itemContainer->property("effectActivate") == QVariant(effectIsActivated))
        return;
    m_itemContainer->setProperty("effectActivate", effectIsActivated);
    // Style sheets read property selectors again only on a new polish.
    for (OV2::LearnablePushButton* b : m_buttons)
        b->style()->unpolish(b);
    for (OV2::LearnablePushButton* b : m_buttons)
        b->style()->polish(b);
}

// The table's names come first, then the looks in the order of shaderLookRows(), with the same
// category test as in the constructor. registerModeCommands pairs names and buttons by position,
// so a different order here would tie commands to the wrong buttons.
QStringList OV_EffectModeSelector::commandNames(const ModeSelectorSpec& spec, const QString& before,
                                               const QString& after)
{
    QStringList names;
    for (int i = 0; i < spec.buttonCount; ++i)
        names << before + QString::fromUtf8(spec.buttons[i].learnable) + after;
    if (spec.looks != OV2::EffectType::None)
        for (const OV2::ShaderLookRow& look : OV2::shaderLookRows())
            if (look.spec.category == spec.looks)
                names << before + QString(look.spec.title).remove(QLatin1Char(' ')) + after;
    return names;
}

void OV_EffectModeSelector::registerModeCommands(const QString& before, const QString& after, bool withOscAddress)
{
    const QStringList names = commandNames(m_spec, before, after);
    // Stops at the shorter of the two lists, so neither index runs past its end.
    for (std::size_t i = 0; i < m_buttons.size() && int(i) < names.size(); ++i)
        OV2::registerLearnableTrigger(m_buttons[i], names[int(i)], withOscAddress);
}
