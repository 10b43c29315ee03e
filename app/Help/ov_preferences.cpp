/*
 * Builds the preferences dialog and keeps its controls, the settings store and the running program
 * in step. The constructor makes the frame, the tabs and five empty pages, writes back the
 * settings that must hold from the start, and fills the first page; page() fills the others when
 * they are first asked for. Tables at the top tie a widget's object name to its store key, so an
 * object name works as a lookup key and must match everywhere. There is no apply step: a change is
 * passed on as it is made. The reload schedule lives in a separate object, which takes requests
 * from the controls and reports its changes back to them.
 */
#include "app/Help/ov_preferences.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/dialogwidgets.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/reloadschedule.h"
#include "app/layersviewoptions.h"
#include "app/globalaccessors.h"
#include "app/qml/calendarwidget.h"
#include "app/windowservices.h"
#include "app/settings.h"
#include "src/core/clippingdefaults.h"
#include "src/core/glmanager.h"
#include "src/media/hardwaredecoders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

QSettings& store() { return OV2::currentSettings().store(); }

// The boolean settings behind check boxes, each once: its page and box, its
// key and default, what it drives in the running program, and whether
// building the dialog writes it back (and pushes it), which it does whether
// the box's page is built or not. Boxes bound on toggled write every change
// of the box; boxes bound on clicked write only on the operator's clicks.
struct BoolSetting
{
    // The box has to be created on this page: loadCheckBoxes() searches that page's widget for it
    // and uses the result straight away.
    OV_Preferences::Page page;
    // The object name is also the row's identity. writeBoolSetting() and the slot table in
    // loadCheckBoxes() both match on it, so the builder, this table and the slots must spell it
    // alike.
    const char* box;
    const char* key;
    bool defaultValue;
    bool onToggled;
    bool writeBackOnLoad;
    // Null for a setting that is just stored. The manager handed in can be null, so a function
    // that uses it has to check first.
    void (*push)(OV2::GLManager* gl, bool on);
};

// Writes the value unless the store already holds it. Any write, even of
// the value already there, marks the store for saving, and the save rewrites
// the whole file under a lock file: the dialog's building, which writes back
// what it reads at every start, would else pay that each time. A value read
// back from the file comes as text (booleans and numbers) or as its own type
// (colours); a colour is the same only as the same colour.
void writeIfChanged(QSettings& s, const QString& key, const QVariant& value)
{
    // An absent key gives an invalid QVariant, which equals none of the values passed here, so the
    // write goes ahead and a default becomes an explicit entry in the store.
    const QVariant stored = s.value(key);
    // Values of one type are compared directly; text is compared with the new value's text form. A
    // stored "true" matches the boolean true and nothing is written, while a stored "1" differs
    // from "true" and is replaced. Text against a colour counts as different, so a colour held as
    // "#ffffff" is stored again as a colour value.
    const bool same = stored.userType() == value.userType()
                          ? stored == value
                          : stored.userType() == QMetaType::QString && value.userType() != QMetaType::QColor
                                && stored.toString() == value.toString();
    if (!same)
        s.setValue(key, value);
}

// The push happens on every call, even when the store already holds the value. That is how
// writeBackLoadedSettings() brings a stored setting into the running program without any change to
// the store.
void writeBool(const BoolSetting& b, OV2::GLManager* gl, bool on)
{
    if (b.push)
        b.push(gl, on);
    writeIfChanged(OV2::currentSettings().store(), QString::fromLatin1(b.key), on);
}

// Gives the row's default when the key is absent. Text from a settings file converts too: "false"
// and "0" read as false, "true" as true.
bool storedBoolSetting(const BoolSetting& b)
{
    return OV2::currentSettings().store().value(QString::fromLatin1(b.key), b.defaultValue).toBool();
}

// Does nothing while no layers options are installed. writeBool() stores the value all the same,
// so the choice is not lost. The two functions below follow the same rule.
void pushShowSubLists(OV2::GLManager*, bool on)
{
    if (OV2::LayersViewOptions* layers = OV2::LayersViewOptions::installed())
        layers->setShowSubLists(on);
}
void pushAutoScroll(OV2::GLManager*, bool on)
{
    if (OV2::LayersViewOptions* layers = OV2::LayersViewOptions::installed())
        layers->setAutoScroll(on);
}
void pushExpandOnClick(OV2::GLManager*, bool on)
{
    if (OV2::LayersViewOptions* layers = OV2::LayersViewOptions::installed())
        layers->setExpandOnClick(on);
}
// The manager is null when neither the constructor nor the window services supplied one. The
// setting is then stored without being applied, as in pushFxaa() below.
void pushMsaa(OV2::GLManager* gl, bool on)
{
    if (gl)
        gl->setMsaaEnabled(on);
}
void pushFxaa(OV2::GLManager* gl, bool on)
{
    if (gl)
        gl->setFxaaEnabled(on);
}

// In the order the dialog loads them.
const BoolSetting boolSettings[] = {
    {OV_Preferences::GeneralPage, "cb_subgroups", "SubgroupsShown", false, true, true, pushShowSubLists},
    {OV_Preferences::GeneralPage, "cb_autoExpand", "AutoExpandEnabled", false, true, true, pushExpandOnClick},
    {OV_Preferences::GeneralPage, "cb_autoScroll", "AutoScrollEnabled", false, true, true, pushAutoScroll},
    {OV_Preferences::GraphicsPage, "cb_msaa", "msaa", true, true, true, pushMsaa},
    {OV_Preferences::GraphicsPage, "cb_fxaa", "fxaa", true, true, true, pushFxaa},
    {OV_Preferences::StartupPage, "cb_autoPlayAfterLoad", "autoPlayAfterLoad", false, false, false, nullptr},
    {OV_Preferences::StartupPage, "cb_openProjectAtStartup", "openProjectAtStartup", false, false, false, nullptr},
    {OV_Preferences::StartupPage, "cb_fendralSyncAtStartup", OV_Preferences::syncAtStartupKey, false, false,
     false, nullptr},
    {OV_Preferences::GeneralPage, "cb_askBeforeQuitting", "askConfirmationBeforeQuitting", true, false, false, nullptr},
    {OV_Preferences::GeneralPage, "cb_satisfactionSurveys", "automaticReviewPrompting", true, false, false, nullptr},
    {OV_Preferences::GeneralPage, "cb_checkUpdates", "automaticallyCheckUpdates", true, false, false, nullptr},
    {OV_Preferences::GeneralPage, "cb_showStartupWarning", "showStartupWarning", true, false, false, nullptr},
    {OV_Preferences::GraphicsPage, "cb_videoRendering_hw_accel", "videoHWAccel", false, true, false, nullptr},
};

// The overflow combos: index 1 "Clip overflow" stores true. The keys keep
// their historical spelling; each defaults to the older key of its kind.
struct ClipSetting
{
    const char* label;
    // Has to be a literal marked in the table, so that the translation tools find it;
    // buildDefaultsPage() looks up its translation with tr() when it makes the label.
    const char* labelText;
    const char* combo;
    const char* key;
    // Decides only while key is absent. With "ClipGroupEnabled" true and neither newer group key
    // stored, both group combos show "Clip overflow"; once one of them is used, its own key wins
    // for that combo.
    const char* olderKey;
};

// The row order is relied on elsewhere: the slot array in buildDefaultsPage() and the numbers 0 to
// 3 that the slots pass to storeClipSetting() count rows here. A row inserted in the middle
// without changing both would make a combo write another setting's key.
const ClipSetting clipSettings[] = {
    {"label_defaultGroupEffectsClipping", QT_TRANSLATE_NOOP("OV_Preferences", "Default for Group Effects"),
     "cb_defaultGroupEffectsClipping", "defaultGroupEffectsClippping", "ClipGroupEnabled"},
    {"label_defaultGroupShadersClipping", QT_TRANSLATE_NOOP("OV_Preferences", "Default for Group Shaders"),
     "cb_defaultGroupShadersClipping", "defaultGroupShadersClippping", "ClipGroupEnabled"},
    {"label_defaultSequenceTransitionsClipping", QT_TRANSLATE_NOOP("OV_Preferences", "Default for Sequence Transitions"),
     "cb_defaultSequenceTransitionsClipping", "defaultSequenceTransitionClippping", "ClipOutputEnabled"},
    {"label_defaultSequenceShadersClipping", QT_TRANSLATE_NOOP("OV_Preferences", "Default for Sequence Shaders"),
     "cb_defaultSequenceShadersClipping", "defaultSequenceShadersClippping", "ClipOutputEnabled"},
};

struct Swatch
{
    const char* button;
    QColor color;
};

// The position in this table is also the button's id in m_swatches and the index its slot passes
// to storeSwatch(). loadCursorSettings() accepts a summed channel difference of up to 4, so two
// entries must lie more than 8 apart for a stored colour to match at most one. The nearest pair,
// orange and red, differs by 1 + 102 + 2 = 105.
const Swatch swatches[] = {
    {"pb_white", QColor(255, 255, 255)}, {"pb_purple", QColor(112, 48, 162)}, {"pb_blue", QColor(1, 112, 193)},
    {"pb_green", QColor(0, 175, 82)},    {"pb_orange", QColor(255, 102, 0)},  {"pb_red", QColor(254, 0, 2)},
};

// A section's name as its widgets' object names end.
QString sectionObjectName(const char* name)
{
    // "Auto-launch" is the Auto section.
    const QString n = QString::fromLatin1(name);
    // The section is built and folded under the name "Auto-launch". Mapping it in this one place
    // gives both sides the same object names, "widget_titleBarAuto" and
    // "widget_settingsToHideAuto", without which toggleSection() would find nothing.
    return n == QLatin1String("Auto-launch") ? QStringLiteral("Auto") : n;
}

// Information dots and texts take their look from the dialog's style sheet
// through these properties: one sheet for the whole dialog, parsed and
// matched once, where a sheet of each widget's own costs a style of its own.
QPushButton* makeInfoDot(QWidget* parent, const char* name)
{
    auto* dot = new QPushButton(QStringLiteral("i"), parent);
    dot->setObjectName(QString::fromLatin1(name));
    dot->setProperty("infoDot", true);
    // The style sheet's margin of 3 pixels on each side leaves 14 of the 20, and its corner radius
    // of 7 is half of that, which draws a circle. The three numbers have to change together.
    dot->setFixedSize(20, 20);
    // The dot is a button for its looks and takes no clicks. The style sheet names its disabled
    // state as well, so that the dialog's general colour for disabled buttons does not replace the
    // dot's own.
    dot->setEnabled(false);
    return dot;
}

QLabel* makeInfoText(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("infoText", true);
    label->setWordWrap(true);
    return label;
}

// Constructing the layout installs it on the row, which then owns it. The row must therefore have
// no layout yet.
QHBoxLayout* rowIn(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// Each swatch in its colour.
QString swatchStyle()
{
    // QColor::name() gives the colour as "#rrggbb": purple, (112, 48, 162), becomes "#7030a2". The
    // rules reach a swatch by its object name inside frame_colors, so the name in the table must
    // be the one the button carries.
    QString style;
    for (const Swatch& swatch : swatches)
        style += QStringLiteral("QFrame#frame_colors QPushButton#%1 { background-color: %2; }")
                     .arg(QLatin1String(swatch.button), swatch.color.name());
    return style;
}

// The selectors go by object names and by the properties infoDot, infoText and fileFound. Renaming
// a widget, or leaving out a property, raises no error and simply drops its look. fileFound
// changes while the dialog lives, so its label has to be polished again after each change, as
// refreshStartupProjectRow() does.
QString preferencesStyle()
{
    return OV2::framelessDialogStyle(QStringLiteral("OV_Preferences"),
                                     OV2::PanelWidget::Frame, QStringLiteral("padding: 2px 8px;"))
           + QStringLiteral(
               "QPushButton:disabled { color: rgba(255, 255, 255, 127); }"
               "QLabel, QCheckBox { color: #FFFFFF; }"
               "QWidget#widget_scheduledReload QLabel:disabled, QWidget#widget_scheduledReload QCheckBox:disabled"
               " { color: #7FFFFFFF; }"
               "QComboBox { color: white; border: 1px solid #111111; border-radius: 4px; padding: 1px 6px;"
               " background-color: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 rgba(30, 30, 30, 255),"
               " stop:1 rgba(51, 51, 51, 255)); }"
               "QComboBox QAbstractItemView { color: white; background: #2c2c2c; selection-background-color: #ffb11b;"
               " selection-color: #232323; }"
               "QLineEdit, QSpinBox, QTimeEdit { color: white; background: #232323; border: 1px solid #111111; }"
               "QFrame#frame_tabs { background: #242424; border: none; border-right: 1px solid #111111; }"
               "QFrame#frame_tabs QPushButton { background: #202020; color: #aeaeae; font-weight: bold; border: none;"
               " border-bottom: 1px solid #111111; border-radius: 0px; min-height: 30px; text-align: left; padding-left: 14px; }"
               "QFrame#frame_tabs QPushButton:checked { background: #606060; color: white; }"
               "QFrame#frame_colors QPushButton { border: 1px solid #111111; border-radius: 3px; min-width: 20px;"
               " max-width: 20px; min-height: 20px; max-height: 20px; padding: 0px; }"
               "QFrame#frame_colors QPushButton:checked { border: 2px solid #ffb11b; }"
               "QLabel#label_startupFileNotFound { color: #FF003C; }"
               "QLabel#label_startupProject[fileFound=\"true\"] { color: #cccccc; }"
               "QLabel#label_startupProject[fileFound=\"false\"] { color: #FF003C; }"
               "QWidget#page_weekly QPushButton { color: #808080; background: #3d3d3d; border: 1px solid #111111;"
               " border-radius: 3px; min-width: 18px; max-width: 18px; padding: 0px; }"
               "QWidget#page_weekly QPushButton:checked { color: #232323; background: #ffb11b; }"
               "QWidget#page_weekly QPushButton:checked:disabled { background: #aeaeae; }"
               "QPushButton#pb_calendar { border: none; background: transparent;"
               " image: url(:/icones/date/calendar_d8d8d8_32x32.png); min-width: 20px; max-width: 20px; min-height: 20px; }"
               "QPushButton#pb_calendar:hover { image: url(:/icones/date/calendar_4a4a4a_32x32.png); }"
               "QPushButton[infoDot=\"true\"], QPushButton[infoDot=\"true\"]:disabled { background: #bbbbbb; border: none;"
               " margin: 3px; border-radius: 7px; color: #232323; font-weight: bold; padding: 0px; }"
               "QLabel[infoText=\"true\"] { color: #a2a2a2; }"
               "QWidget#widget_autoplay_mode QPushButton { color: #808080; background: #3d3d3d; border: 1px solid #111111;"
               " padding: 0px 10px; }"
               "QWidget#widget_autoplay_mode QPushButton:checked { color: #232323; background: #ffb11b; }")
           + swatchStyle();
}

} // namespace

// Both pointers may be null. Without a manager, glManager() asks the window services at each use;
// without a schedule, setUpAutoReload() leaves the schedule controls unconnected.
OV_Preferences::OV_Preferences(QWidget* parent, OV2::GLManager* glManager, OV2::ReloadSchedule* reloadSchedule)
    : QDialog(parent), m_glManager(glManager), m_reloadSchedule(reloadSchedule)
{
    // Registers the type under this exact name, so that queued signals and calls made by name can
    // carry it.
    qRegisterMetaType<OV2::AutoPlayMode>("OV2::AutoPlayMode");
    OV2::setFramelessFromTheStart(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_Preferences"));
    resize(700, 525);
    setMinimumSize(700, 400);
    setWindowTitle(tr("Dialog"));
    setStyleSheet(preferencesStyle());

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this);
    QWidget* content = panel.panel;
    content->setMinimumHeight(400);
    QVBoxLayout* contentLayout = panel.layout;
    m_titleBar = panel.titleBar;
    auto* preferences = new QFrame(content);
    preferences->setObjectName(QStringLiteral("frame_preferences"));
    contentLayout->addWidget(preferences, 1);
    auto* side = new QHBoxLayout(preferences);
    side->setContentsMargins(1, 0, 1, 6);
    side->setSpacing(0);

    auto* tabs = new QFrame(preferences);
    tabs->setObjectName(QStringLiteral("frame_tabs"));
    tabs->setFixedWidth(130);
    auto* tabsLayout = new QVBoxLayout(tabs);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->setSpacing(0);
    side->addWidget(tabs);
    auto* settings = new QFrame(preferences);
    settings->setObjectName(QStringLiteral("frame_settings"));
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(14, 10, 14, 4);
    m_pages = new QStackedWidget(settings);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    settingsLayout->addWidget(m_pages);
    side->addWidget(settings, 1);

    m_tabs = new QButtonGroup(this);
    // The three arrays run in parallel. The index i becomes the tab's id in m_tabs, the page's
    // index in m_pages and the number that onTabToggled() casts to Page, and the table of builders
    // in page() follows the same order. A tab that is moved has to move in all of them.
    const char* const tabNames[] = {"pb_generalTab", "pb_startupTab", "pb_outputTab", "pb_defaultsTab", "pb_graphicsTab"};
    const QString tabTexts[] = {tr("General"), tr("Startup"), tr("Output"), tr("Defaults"), tr("Graphics")};
    const char* const pageNames[] = {"generalTabContent", "startupTabContent", "outputTabContent", "defaultsTabContent",
                                     "graphicsTabContent"};
    for (int i = 0; i < 5; ++i) {
        auto* tab = new QPushButton(tabTexts[i], tabs);
        tab->setObjectName(QString::fromLatin1(tabNames[i]));
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setFlat(true);
        tabsLayout->addWidget(tab);
        m_tabs->addButton(tab, i);
        // Made without a parent, since the stack takes ownership when the page is added. It gets
        // its layout here, which addSection() relies on, and stays empty until page() runs its
        // builder.
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageNames[i]));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(6);
        pageLayout->setAlignment(Qt::AlignTop);
        m_pages->addWidget(page);
    }
    tabsLayout->addStretch(1);

    setModal(true);
    OV2::finishFramelessDialog(this, true, m_titleBar, QStringLiteral("Preferences"));
    contentLayout->setAlignment(Qt::AlignTop);
    connect(m_tabs, &QButtonGroup::idToggled, this, &OV_Preferences::onTabToggled);

    // Works from the tables and the store and needs no widget, so it can run before any page is
    // built. Stored settings such as antialiasing thus take effect even if their page is never
    // opened.
    writeBackLoadedSettings();
    page(GeneralPage);
    m_pages->setCurrentIndex(0);
    // The connection above is already made, so this runs onTabToggled() for the first tab. The
    // page is built by then and is just returned, and fitCurrentPage() does nothing until the
    // dialog is visible.
    m_tabs->button(0)->setChecked(true);
}

// The calendar is made with the dialog as its parent. Deleting it here takes it out of the
// parent's children, so it is not deleted a second time. When the popup was never asked for the
// pointer is null, and deleting null does nothing.
OV_Preferences::~OV_Preferences() { delete m_calendar; }

// Returns the page, building it on the first request. The builders set members such as m_opacity
// and m_startupProject, so code that needs one has to come through here first or check m_built, as
// refreshStartupProjectRow() does.
QWidget* OV_Preferences::page(Page which)
{
    QWidget* page = m_pages->widget(which);
    if (m_built[which])
        return page;
    // Set before the builder runs. buildStartupPage() ends with refreshStartupProjectRow(), which
    // returns early unless the page is marked as built; a nested request for the same page would
    // otherwise also build it twice.
    m_built[which] = true;
    // Each page's builder also loads its controls' stored values.
    static void (OV_Preferences::*const builders[PageCount])(QWidget*) = {
        &OV_Preferences::buildGeneralPage, &OV_Preferences::buildStartupPage, &OV_Preferences::buildOutputPage,
        &OV_Preferences::buildDefaultsPage, &OV_Preferences::buildGraphicsPage};
    (this->*builders[which])(page);
    return page;
}

// The group exists only once the Startup page is built, so asking for it builds the page if
// needed.
QButtonGroup* OV_Preferences::autoPlayModeChoices()
{
    page(StartupPage);
    return m_autoPlayMode;
}

// The window services are asked afresh each time and the answer is not kept, so a manager that
// appears after the dialog was made is still found. Callers must accept null.
OV2::GLManager* OV_Preferences::glManager() const
{
    if (m_glManager)
        return m_glManager;
    OV2::WindowServices* window = OV2::WindowServices::existing();
    return window ? window->glManager() : nullptr;
}

// Adds a title bar and a body to the page and returns the body, whose vertical layout the caller
// fills. The page must already have a layout. Both widgets are named from the same ending, which
// is how toggleSection() pairs them, so a section name must be unique in the dialog and the toggle
// slot must pass the same name.
QWidget* OV_Preferences::addSection(QWidget* page, const char* name, const QString& title, SectionToggle toggle)
{
    const QString n = sectionObjectName(name);
    auto* titleRow = new QWidget(page);
    titleRow->setObjectName(QStringLiteral("widget_title") + n);
    auto* titleLayout = new QVBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new OV_SettingsSectionTitleBar(titleRow);
    bar->setObjectName(QStringLiteral("widget_titleBar") + n);
    bar->setTitle(title);
    titleLayout->addWidget(bar);
    auto* body = new QWidget(page);
    body->setObjectName(QStringLiteral("widget_settingsToHide") + n);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 4, 4, 8);
    bodyLayout->setSpacing(6);
    page->layout()->addWidget(titleRow);
    page->layout()->addWidget(body);
    bar->setIcon(QStringLiteral(":/icones/arrows/arrow90_32x32.png"));
    // A release on the bar folds or unfolds the section.
    connect(bar, &OV_SettingsSectionTitleBar::TitleBarClicked, this, toggle);
    return body;
}

void OV_Preferences::toggleSection(const char* name)
{
    // Sections are built with their page: nothing to fold before.
    const QString n = sectionObjectName(name);
    auto* body = findChild<QWidget*>(QStringLiteral("widget_settingsToHide") + n);
    auto* bar = findChild<OV_SettingsSectionTitleBar*>(QStringLiteral("widget_titleBar") + n);
    if (!body || !bar)
        return;
    bar->toggleSection(body);
}

void OV_Preferences::hideOrShowInterface() { toggleSection("Interface"); }
void OV_Preferences::hideOrShowMisc() { toggleSection("Misc"); }
void OV_Preferences::hideOrShowCursor() { toggleSection("Cursor"); }
void OV_Preferences::hideOrShowAuto() { toggleSection("Auto-launch"); }
void OV_Preferences::hideOrShowAntialiasingSection() { toggleSection("Antialiasing"); }
void OV_Preferences::hideOrShowGlobalGraphicsSection() { toggleSection("GlobalGraphics"); }
void OV_Preferences::hideOrShowVideoDecodingSection() { toggleSection("VideoDecoding"); }
void OV_Preferences::hideOrShowOverflowSection() { toggleSection("Overflow"); }

// The parent must already have a layout. The box comes back unconnected: one with a row in
// boolSettings gets its value and slot from loadCheckBoxes(), and any other has to be set and
// connected by its builder, as cb_startAtStartup is.
QCheckBox* OV_Preferences::addCheckBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(box);
    return box;
}

void OV_Preferences::buildGeneralPage(QWidget* page)
{
    QWidget* interface =
        addSection(page, "Interface", QStringLiteral("Interface"), &OV_Preferences::hideOrShowInterface);
    addCheckBox(interface, "cb_subgroups", tr("Layers panel: show Shapes and Masks subgroups"));
    addCheckBox(interface, "cb_autoScroll", tr("Layers panel: auto-scroll to active group"))->setChecked(true);
    addCheckBox(interface, "cb_autoExpand", tr("Layers panel: auto-expand group(s) of selected objects"));

    QWidget* misc = addSection(page, "Misc", QStringLiteral("Misc"), &OV_Preferences::hideOrShowMisc);
    addCheckBox(misc, "cb_askBeforeQuitting", tr("Ask for confirmation before quitting"));
    addCheckBox(misc, "cb_satisfactionSurveys", tr("Allow satisfaction surveys to appear after quitting"));
    addCheckBox(misc, "cb_checkUpdates", tr("Automatically check for updates"));
    addCheckBox(misc, "cb_showStartupWarning",
                tr("Show warning at next startup if %1 closes unexpectedly").arg(OV2::productName()));
    auto* reset = new QWidget(misc);
    reset->setObjectName(QStringLiteral("widget_resetWarnings"));
    QHBoxLayout* resetRow = rowIn(reset);
    auto* resetLabel = new QLabel(tr("Warnings & tips:"), reset);
    resetLabel->setObjectName(QStringLiteral("label_resetWarnings"));
    auto* resetButton = new QPushButton(tr("Reset all"), reset);
    resetButton->setObjectName(QStringLiteral("pb_resetWarnings"));
    resetRow->addWidget(resetLabel);
    resetRow->addWidget(resetButton);
    resetRow->addStretch(1);
    misc->layout()->addWidget(reset);
    connect(resetButton, &QPushButton::pressed, this, &OV_Preferences::on_pb_resetWarnings_pressed);
    // Comes last, once every box of the page exists. It overrides the initial check given above:
    // with nothing stored, cb_autoScroll ends up unchecked, because its row in boolSettings
    // defaults to false.
    loadCheckBoxes(GeneralPage);
}

void OV_Preferences::buildStartupPage(QWidget* page)
{
    QWidget* autoLaunch =
        addSection(page, "Auto-launch", QStringLiteral("Auto-launch"), &OV_Preferences::hideOrShowAuto);
    // Has no row in boolSettings, because its state is the session's own entry and not a key of
    // the store. Both reading and changing it go through currentSettings().
    QCheckBox* start = addCheckBox(autoLaunch, "cb_startAtStartup", tr("Start %1 at computer startup").arg(OV2::productName()));
    // Whether the session's autostart entry is there, as it really is.
    start->setChecked(OV2::currentSettings().startsWithSession());
    connect(start, &QCheckBox::clicked, this, &OV_Preferences::on_cb_startAtStartup_clicked);

    auto* project = new QWidget(autoLaunch);
    project->setObjectName(QStringLiteral("widget_autoProject"));
    QHBoxLayout* projectRow = rowIn(project);
    auto* openAtStartup = new QCheckBox(tr("Open a project at startup:"), project);
    openAtStartup->setObjectName(QStringLiteral("cb_openProjectAtStartup"));
    m_startupFileNotFound = new QLabel(tr("(file not found)"), project);
    m_startupFileNotFound->setObjectName(QStringLiteral("label_startupFileNotFound"));
    m_startupProject = new QLabel(QStringLiteral("path"), project);
    m_startupProject->setObjectName(QStringLiteral("label_startupProject"));
    // Leaves the text's width out of the layout's reckoning, so that a long path cannot widen the
    // dialog. refreshStartupProjectRow() then shortens the text to the width the label was given.
    m_startupProject->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the default format, a path that happens to look like markup could be drawn as rich
    // text.
    m_startupProject->setTextFormat(Qt::PlainText);
    auto* choose = new QPushButton(tr("Choose"), project);
    choose->setObjectName(QStringLiteral("pb_chooseStartupProject"));
    projectRow->addWidget(openAtStartup);
    projectRow->addWidget(m_startupFileNotFound, 0, Qt::AlignCenter);
    projectRow->addWidget(m_startupProject, 1, Qt::AlignVCenter);
    projectRow->addWidget(choose);
    autoLaunch->layout()->addWidget(project);
    connect(choose, &QPushButton::released, this, &OV_Preferences::on_pb_chooseStartupProject_released);

    autoLaunch->layout()->addWidget(buildReloadBlock(autoLaunch));

    auto* autoPlay = new QWidget(autoLaunch);
    autoPlay->setObjectName(QStringLiteral("widget_autoPlay"));
    QHBoxLayout* autoPlayRow = rowIn(autoPlay);
    auto* afterLoad = new QCheckBox(tr("Auto-play sequencer after project load :"), autoPlay);
    afterLoad->setObjectName(QStringLiteral("cb_autoPlayAfterLoad"));
    auto* mode = new QWidget(autoPlay);
    mode->setObjectName(QStringLiteral("widget_autoplay_mode"));
    m_autoPlayMode = OV2::makeThreeChoices(mode, QStringLiteral("Timeline"), QString(), QStringLiteral("Autopilot"));
    autoPlayRow->addWidget(afterLoad);
    autoPlayRow->addWidget(mode);
    autoPlayRow->addStretch(1);
    autoLaunch->layout()->addWidget(autoPlay);
    addCheckBox(autoLaunch, "cb_fendralSyncAtStartup", tr("Switch Fendral Sync on at startup"));

    // Auto-play: "Timeline" or "Autopilot", as the dialog's building wrote
    // it back; every click stores its value, the blank middle choice
    // counting as autopilot.
    const int shown = store().value(QStringLiteral("autoPlayMode"), 0).toInt() != OV2::TimelinePlayback ? 2 : 0;
    // Button ids and stored values are not the same numbers: the right-hand button has id 2 but is
    // stored as 1. Checking a button from code emits idToggled and not idClicked, so showing the
    // stored mode writes nothing.
    m_autoPlayMode->button(shown)->setChecked(true);
    connect(m_autoPlayMode, &QButtonGroup::idClicked, this,
            [](int value) { store().setValue(QStringLiteral("autoPlayMode"), value != 0 ? 1 : 0); });

    loadCheckBoxes(StartupPage);
    // Needs both the reload block's members and cb_openProjectAtStartup, which it finds by name,
    // so it has to follow their creation.
    setUpAutoReload();
    refreshStartupProjectRow();
}

// Lays the controls out and connects nothing. Their values and connections come from
// setUpAutoReload(), which the Startup page's builder calls after placing the block.
QWidget* OV_Preferences::buildReloadBlock(QWidget* parent)
{
    m_scheduledReload = new QWidget(parent);
    m_scheduledReload->setObjectName(QStringLiteral("widget_scheduledReload"));
    auto* block = new QHBoxLayout(m_scheduledReload);
    block->setContentsMargins(0, 0, 0, 0);
    m_autoreload = new QCheckBox(tr("Reload project every"), m_scheduledReload);
    m_autoreload->setObjectName(QStringLiteral("cb_autoreload"));
    block->addWidget(m_autoreload, 0, Qt::AlignTop);
    auto* schedule = new QWidget(m_scheduledReload);
    schedule->setObjectName(QStringLiteral("widget_schedule"));
    auto* scheduleLayout = new QVBoxLayout(schedule);
    scheduleLayout->setContentsMargins(0, 0, 0, 0);
    scheduleLayout->setSpacing(4);
    block->addWidget(schedule, 1);

    auto* frequency = new QWidget(schedule);
    frequency->setObjectName(QStringLiteral("widget_frequency"));
    QHBoxLayout* frequencyRow = rowIn(frequency);
    m_period = new OV2::OV_CustomSpinBox(frequency);
    m_period->setObjectName(QStringLiteral("sb_period"));
    m_period->setDecimals(0);
    m_period->setMinimum(1);
    m_period->setMaximum(365);
    m_timeUnit = new QComboBox(frequency);
    m_timeUnit->setObjectName(QStringLiteral("cb_timeUnit"));
    m_timeUnit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    frequencyRow->addWidget(m_period);
    frequencyRow->addWidget(m_timeUnit);
    frequencyRow->addStretch(1);
    scheduleLayout->addWidget(frequency);

    m_timePages = new QStackedWidget(schedule);
    m_timePages->setObjectName(QStringLiteral("widget_time"));
    const char* const pageNames[] = {"page_daily", "page_weekly", "page_monthly"};
    const char* const atNames[] = {"label_dailyAt", "label_weeklyAt", "label_monthlyAt"};
    const char* const timeNames[] = {"timeEdit_daily", "timeEdit_weekly", "timeEdit_monthly"};
    const char* const dayNames[] = {"pb_mon", "pb_tue", "pb_wed", "pb_thu", "pb_fri", "pb_sat", "pb_sun"};
    const char* const dayTexts[] = {"M", "T", "W", "T", "F", "S", "S"};
    // The unit number is 0 for day, 1 for week and 2 for month. The pages of m_timePages, the
    // items of m_timeUnit and the schedule's reloadPeriodUnit() all use it, so their order must
    // stay the same.
    for (int unit = 0; unit < 3; ++unit) {
        auto* timePage = new QWidget;
        timePage->setObjectName(QString::fromLatin1(pageNames[unit]));
        QHBoxLayout* timeRow = rowIn(timePage);
        if (unit == 1) {
            auto* on = new QLabel(tr("on"), timePage);
            on->setObjectName(QStringLiteral("label_on"));
            timeRow->addWidget(on);
            // Index 0 is Monday and 6 is Sunday, the order in which the days are passed to and
            // from the schedule. The check day < 5 marks Monday to Friday until the schedule's own
            // days are loaded.
            for (int day = 0; day < 7; ++day) {
                m_days[day] = new QPushButton(tr(dayTexts[day]), timePage);
                m_days[day]->setObjectName(QString::fromLatin1(dayNames[day]));
                m_days[day]->setCheckable(true);
                m_days[day]->setChecked(day < 5);
                m_days[day]->setFocusPolicy(Qt::NoFocus);
                timeRow->addWidget(m_days[day]);
            }
        }
        auto* at = new QLabel(tr("at"), timePage);
        at->setObjectName(QString::fromLatin1(atNames[unit]));
        m_times[unit] = OV2::makeTimeEdit(timePage);
        m_times[unit]->setObjectName(QString::fromLatin1(timeNames[unit]));
        m_times[unit]->setDisplayFormat(QStringLiteral("hh:mm"));
        timeRow->addWidget(at);
        timeRow->addWidget(m_times[unit]);
        timeRow->addStretch(1);
        m_timePages->addWidget(timePage);
    }
    m_timePages->setCurrentIndex(1);
    m_timePages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_timePages->setFixedHeight(28);
    scheduleLayout->addWidget(m_timePages);

    auto* startDate = new QWidget(schedule);
    startDate->setObjectName(QStringLiteral("widget_startDate"));
    QHBoxLayout* dateRow = rowIn(startDate);
    auto* from = new QLabel(tr("from"), startDate);
    from->setObjectName(QStringLiteral("label_from"));
    m_fromDate = new QLabel(QStringLiteral("December 24, 2022"), startDate);
    m_fromDate->setObjectName(QStringLiteral("label_date"));
    m_calendarButton = new QPushButton(startDate);
    m_calendarButton->setObjectName(QStringLiteral("pb_calendar"));
    dateRow->addWidget(from);
    dateRow->addWidget(m_fromDate);
    dateRow->addWidget(m_calendarButton);
    dateRow->addStretch(1);
    scheduleLayout->addWidget(startDate);

    m_nextReloadInfo = new QWidget(schedule);
    m_nextReloadInfo->setObjectName(QStringLiteral("widget_nextReloadInfo"));
    QHBoxLayout* nextRow = rowIn(m_nextReloadInfo);
    nextRow->addWidget(makeInfoDot(m_nextReloadInfo, "pb_infoIcon"));
    m_nextReload = new QLabel(QStringLiteral("Next reload: February 24, 2023 at 19:21"), m_nextReloadInfo);
    m_nextReload->setObjectName(QStringLiteral("label_nextReload"));
    nextRow->addWidget(m_nextReload, 1);
    scheduleLayout->addWidget(m_nextReloadInfo);
    return m_scheduledReload;
}

void OV_Preferences::buildOutputPage(QWidget* page)
{
    QWidget* cursor = addSection(page, "Cursor", QStringLiteral("Cursor"), &OV_Preferences::hideOrShowCursor);
    auto* colorRow = new QWidget(cursor);
    colorRow->setObjectName(QStringLiteral("widget_cursorColor"));
    QHBoxLayout* colorLayout = rowIn(colorRow);
    auto* colorLabel = new QLabel(tr("Color"), colorRow);
    colorLabel->setObjectName(QStringLiteral("label_cursorColor"));
    colorLabel->setFixedWidth(70);
    auto* colors = new QFrame(colorRow);
    colors->setObjectName(QStringLiteral("frame_colors"));
    auto* colorsLayout = new QHBoxLayout(colors);
    colorsLayout->setContentsMargins(0, 0, 0, 0);
    m_swatches = new QButtonGroup(this);
    for (int i = 0; i < int(std::size(swatches)); ++i) {
        auto* swatch = new QPushButton(colors);
        swatch->setObjectName(QString::fromLatin1(swatches[i].button));
        swatch->setCheckable(true);
        swatch->setAutoExclusive(true);
        swatch->setFocusPolicy(Qt::NoFocus);
        colorsLayout->addWidget(swatch);
        m_swatches->addButton(swatch, i);
    }
    // White stays checked when the stored colour matches no swatch. The storing slots are
    // connected later, so the store keeps its own colour until a swatch is chosen.
    m_swatches->button(0)->setChecked(true);
    colorLayout->addWidget(colorLabel);
    colorLayout->addWidget(colors);
    colorLayout->addStretch(1);
    cursor->layout()->addWidget(colorRow);

    struct SliderRow
    {
        const char* row;
        const char* label;
        QString text;
        const char* slider;
        const char* spin;
        int minimum;
        int maximum;
        int value;
        const char* key;
    };
    const SliderRow rows[] = {
        {"widget_cursorOpacity", "label_opacity", tr("Opacity"), "slider_opacity", "sb_opacity", 0, 100, 100,
         "cursorOpacity"},
        {"widget_cursorThickness", "label_thickness", tr("Thickness"), "slider_thickness", "sb_thickness", 1, 10, 1,
         "cursorThickness"},
    };
    // Each row couples a slider and a spin box that show one value, with the same range on both so
    // that neither clamps what the other sends.
    for (const SliderRow& r : rows) {
        auto* row = new QWidget(cursor);
        row->setObjectName(QString::fromLatin1(r.row));
        QHBoxLayout* layout = rowIn(row);
        auto* label = new QLabel(r.text, row);
        label->setObjectName(QString::fromLatin1(r.label));
        label->setFixedWidth(70);
        auto* slider = new QSlider(Qt::Horizontal, row);
        slider->setObjectName(QString::fromLatin1(r.slider));
        slider->setRange(r.minimum, r.maximum);
        slider->setValue(r.value);
        auto* spin = new OV2::OV_CustomSpinBox(row);
        spin->setObjectName(QString::fromLatin1(r.spin));
        spin->setDecimals(0);
        spin->setMinimum(r.minimum);
        spin->setMaximum(r.maximum);
        spin->setValue(r.value);
        layout->addWidget(label);
        layout->addWidget(slider, 1);
        layout->addWidget(spin);
        cursor->layout()->addWidget(row);
        // The two connections form a loop that ends by itself. Moving the slider to 40 sets the
        // spin box to 40, which sets the slider to 40 again, and a QSlider emits nothing for a
        // value it already holds.
        connect(slider, &QSlider::valueChanged, spin, &OV2::OV_CustomSpinBox::setValue_int);
        connect(spin, &OV2::OV_CustomSpinBox::valueChanged_int, slider, &QSlider::setValue);
        // The slider's object name decides both which slot stores the value and which member keeps
        // the slider. Any name other than "slider_opacity" is taken for thickness, so a third row
        // would need a choice of its own.
        const bool opacity = QLatin1String(r.slider) == QLatin1String("slider_opacity");
        connect(slider, &QSlider::valueChanged, this,
                opacity ? &OV_Preferences::on_slider_opacity_valueChanged
                        : &OV_Preferences::on_slider_thickness_valueChanged);
        (opacity ? m_opacity : m_thickness) = slider;
    }
    m_opacity->setTickInterval(50);
    m_opacity->setTickPosition(QSlider::NoTicks);

    loadCursorSettings();
    // Connected after the load, which keeps the stored colour as it is.
    using SwatchSlot = void (OV_Preferences::*)(bool);
    const SwatchSlot swatchSlots[] = {&OV_Preferences::on_pb_white_toggled, &OV_Preferences::on_pb_purple_toggled,
                                      &OV_Preferences::on_pb_blue_toggled,  &OV_Preferences::on_pb_green_toggled,
                                      &OV_Preferences::on_pb_orange_toggled, &OV_Preferences::on_pb_red_toggled};
    // Checks that the two lists are equally long and cannot check their order, which has to be
    // kept by hand: the slot at position i must pass i to storeSwatch().
    static_assert(std::size(swatchSlots) == std::size(swatches));
    for (int i = 0; i < int(std::size(swatches)); ++i)
        connect(m_swatches->button(i), &QAbstractButton::toggled, this, swatchSlots[i]);
}

// Choosing another swatch toggles two buttons, the old one off and the new one on, and so runs two
// slots. Storing only for the checked one makes the result independent of which of them comes
// first. The index must be a row of swatches.
void OV_Preferences::storeSwatch(int index, bool checked)
{
    // Always opaque.
    if (checked)
        store().setValue(QStringLiteral("cursorColor"), swatches[index].color);
}

void OV_Preferences::on_pb_white_toggled(bool checked) { storeSwatch(0, checked); }
void OV_Preferences::on_pb_purple_toggled(bool checked) { storeSwatch(1, checked); }
void OV_Preferences::on_pb_blue_toggled(bool checked) { storeSwatch(2, checked); }
void OV_Preferences::on_pb_green_toggled(bool checked) { storeSwatch(3, checked); }
void OV_Preferences::on_pb_orange_toggled(bool checked) { storeSwatch(4, checked); }
void OV_Preferences::on_pb_red_toggled(bool checked) { storeSwatch(5, checked); }

void OV_Preferences::on_slider_opacity_valueChanged(int value)
{
    store().setValue(QStringLiteral("cursorOpacity"), value);
}

void OV_Preferences::on_slider_thickness_valueChanged(int value)
{
    store().setValue(QStringLiteral("cursorThickness"), value);
}

void OV_Preferences::buildDefaultsPage(QWidget* page)
{
    using ClipSlot = void (OV_Preferences::*)(int);
    const ClipSlot clipSlots[] = {&OV_Preferences::on_cb_defaultGroupEffectsClipping_activated,
                                  &OV_Preferences::on_cb_defaultGroupShadersClipping_activated,
                                  &OV_Preferences::on_cb_defaultSequenceTransitionsClipping_activated,
                                  &OV_Preferences::on_cb_defaultSequenceShadersClipping_activated};
    static_assert(std::size(clipSlots) == std::size(clipSettings));
    int clipRow = 0;
    QWidget* overflow =
        addSection(page, "Overflow", QStringLiteral("Overflow"), &OV_Preferences::hideOrShowOverflowSection);
    for (const ClipSetting& c : clipSettings) {
        auto* row = new QWidget(overflow);
        QHBoxLayout* layout = rowIn(row);
        auto* label = new QLabel(tr(c.labelText), row);
        label->setObjectName(QString::fromLatin1(c.label));
        label->setFixedWidth(220);
        auto* combo = new QComboBox(row);
        combo->setObjectName(QString::fromLatin1(c.combo));
        combo->addItems({tr("Don't clip overflow"), tr("Clip overflow")});
        layout->addWidget(label);
        layout->addWidget(combo);
        layout->addStretch(1);
        overflow->layout()->addWidget(row);
        // The counter walks the slots in step with the rows of clipSettings. The activated signal
        // comes from the operator's choice and not from setCurrentIndex(), so loading the combos
        // below writes no key.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, clipSlots[clipRow++]);
    }
    loadClipSettings();
}

void OV_Preferences::storeClipSetting(int row, int index)
{
    // Every choice writes, the same item again included; scenes and groups
    // made after it take the new default.
    store().setValue(QString::fromLatin1(clipSettings[row].key), index != 0);
    // Has to follow the write, so that the new value is already in the store when the defaults are
    // reloaded.
    OV2::reloadClippingDefaults();
}

void OV_Preferences::on_cb_defaultGroupEffectsClipping_activated(int index) { storeClipSetting(0, index); }
void OV_Preferences::on_cb_defaultGroupShadersClipping_activated(int index) { storeClipSetting(1, index); }
void OV_Preferences::on_cb_defaultSequenceTransitionsClipping_activated(int index) { storeClipSetting(2, index); }
void OV_Preferences::on_cb_defaultSequenceShadersClipping_activated(int index) { storeClipSetting(3, index); }

void OV_Preferences::buildGraphicsPage(QWidget* page)
{
    QWidget* global = addSection(page, "GlobalGraphics", QStringLiteral("Global"),
                                 &OV_Preferences::hideOrShowGlobalGraphicsSection);
    auto* perf = new QWidget(global);
    perf->setObjectName(QStringLiteral("widget_performanceMode"));
    QHBoxLayout* perfRow = rowIn(perf);
    auto* runIn = new QLabel(tr("Run in"), perf);
    runIn->setObjectName(QStringLiteral("label_runInPerf"));
    m_perfMode = new QComboBox(perf);
    m_perfMode->setObjectName(QStringLiteral("cb_perfMode"));
    m_perfMode->addItems({tr("balanced"), tr("advanced")});
    auto* perfLabel = new QLabel(tr("performance mode"), perf);
    perfLabel->setObjectName(QStringLiteral("label_perfMode"));
    m_restartNotice = new QLabel(QStringLiteral("<span style=\"color: #ff0000;\">") + tr("Restart app to apply changes")
                                     + QStringLiteral("</span>"),
                                 perf);
    m_restartNotice->setObjectName(QStringLiteral("label_restartAppPerf"));
    m_restartNotice->setTextFormat(Qt::RichText);
    m_restartNotice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    perfRow->addWidget(runIn);
    perfRow->addWidget(m_perfMode);
    perfRow->addWidget(perfLabel);
    perfRow->addStretch(1);
    perfRow->addWidget(m_restartNotice);
    global->layout()->addWidget(perf);
    connect(m_perfMode, QOverload<int>::of(&QComboBox::activated), this, &OV_Preferences::on_cb_perfMode_activated);
    auto* perfInfo = new QWidget(global);
    perfInfo->setObjectName(QStringLiteral("widget_performanceModeInfo"));
    QHBoxLayout* perfInfoRow = rowIn(perfInfo);
    perfInfoRow->addWidget(makeInfoDot(perfInfo, "graphicsPerfMode_infoDot"));
    perfInfoRow->addWidget(makeInfoText(perfInfo, "graphicsPerfMode_infoText",
                                        tr("\u201cBalanced\u201d mode is optimized for computers using integrated graphics only")),
                           1);
    global->layout()->addWidget(perfInfo);

    QWidget* video = addSection(page, "VideoDecoding", QStringLiteral("Video decoding"),
                                &OV_Preferences::hideOrShowVideoDecodingSection);
    addCheckBox(video, "cb_videoRendering_hw_accel", tr("Enable hardware acceleration by default"));
    auto* videoInfo = new QWidget(video);
    videoInfo->setObjectName(QStringLiteral("videoRendering_hw_accel_info_layout"));
    QHBoxLayout* videoInfoRow = rowIn(videoInfo);
    videoInfoRow->addWidget(makeInfoDot(videoInfo, "videoRendering_hw_accel_info_image"));
    videoInfoRow->addWidget(makeInfoText(videoInfo, "videoRendering_hw_accel_info_text",
                                         tr("Using hardware acceleration for video decoding improves performances and "
                                            "reduces lags but might create occasional glitches on some videos or hardware.")),
                            1);
    video->layout()->addWidget(videoInfo);
    auto* decodersRow = new QWidget(video);
    decodersRow->setObjectName(QStringLiteral("widget_decoders"));
    QHBoxLayout* decodersLayout = rowIn(decodersRow);
    auto* decodersLabel = new QLabel(tr("Hardware decoders, in order:"), decodersRow);
    decodersLabel->setObjectName(QStringLiteral("label_decoders"));
    auto* decoders = new QLineEdit(decodersRow);
    decoders->setObjectName(QStringLiteral("lineEdit_decoders"));
    // The list is shown joined by commas, and on_lineEdit_decoders_editingFinished() splits it the
    // same way, so entries "A" and "B" appear as "A,B" and come back as two. An entry must not
    // contain a comma itself. Setting the text does not emit editingFinished, so filling the field
    // stores nothing.
    decoders->setText(
        store().value(QStringLiteral("hwAccelMDKDecoders"), OV2::defaultHwAccelMDKDecoders()).toStringList().join(
            QLatin1Char(',')));
    decodersLayout->addWidget(decodersLabel);
    decodersLayout->addWidget(decoders, 1);
    video->layout()->addWidget(decodersRow);
    connect(decoders, &QLineEdit::editingFinished, this, &OV_Preferences::on_lineEdit_decoders_editingFinished);

    QWidget* aa = addSection(page, "Antialiasing", QStringLiteral("Antialiasing"),
                             &OV_Preferences::hideOrShowAntialiasingSection);
    addCheckBox(aa, "cb_msaa", tr("Enable Multi-Sample Anti-Aliasing (MSAA)"))->setChecked(true);
    addCheckBox(aa, "cb_fxaa", tr("Enable Fast-Approximate Anti-Aliasing (FXAA)"))->setChecked(true);
    auto* aaInfo = new QWidget(aa);
    aaInfo->setObjectName(QStringLiteral("aa_info_layout"));
    QHBoxLayout* aaInfoRow = rowIn(aaInfo);
    aaInfoRow->addWidget(makeInfoDot(aaInfo, "aa_info_image"));
    aaInfoRow->addWidget(
        makeInfoText(aaInfo, "aa_info_text",
                     tr("MSAA reduces the pixelated aspect of the edges of shapes.") + QLatin1Char('\n')
                         + tr("This produces a thin dark border around the outline of shapes when they belong to "
                              "different groups and overlap.")
                         + QStringLiteral("\n\n") + tr("FXAA reduces the pixelated aspect of the image.")
                         + QLatin1Char('\n') + tr("Tiny details can sometimes suffer from this and be blurry. ")),
        1);
    aa->layout()->addWidget(aaInfo);

    loadCheckBoxes(GraphicsPage);
    m_restartNotice->hide();
    // Index 0, "balanced", is the single-threaded mode, the same mapping that
    // on_cb_perfMode_activated() stores. setCurrentIndex() does not emit activated, so nothing is
    // written here and the notice hidden above stays hidden until the operator picks a mode.
    m_perfMode->setCurrentIndex(OV2::currentSettings().singleThreaded() ? 0 : 1);
}

// Applies stored settings to the running program and makes their defaults explicit. With no "msaa"
// key, storedBoolSetting() gives true, the manager is told to enable it if there is one, and true
// is written; at the next start the stored value already matches and only the push is repeated.
void OV_Preferences::writeBackLoadedSettings()
{
    QSettings& s = store();
    for (const BoolSetting& b : boolSettings)
        if (b.writeBackOnLoad)
            writeBool(b, glManager(), storedBoolSetting(b));
    // Every value other than timeline playback is autopilot, stored as 1.
    const int autoPlay = s.value(QStringLiteral("autoPlayMode"), 0).toInt();
    writeIfChanged(s, QStringLiteral("autoPlayMode"), autoPlay != OV2::TimelinePlayback ? 1 : 0);
    // A missing key is filled with opaque white. A colour held as text is replaced by the colour
    // it converts to, because writeIfChanged() does not count text and a colour as the same.
    writeIfChanged(s, QStringLiteral("cursorColor"),
                   s.value(QStringLiteral("cursorColor"), QColor(255, 255, 255, 255)).value<QColor>());
}

// Each box is set before its slot is connected, so loading does not store the value again. It must
// run once for a page, after all its boxes are made: a second run would connect each slot again
// and make it fire twice per change. page() ensures this by building a page a single time.
void OV_Preferences::loadCheckBoxes(Page which)
{
    struct BoxSlot
    {
        const char* box;
        void (OV_Preferences::*slot)(bool);
    };
    // Pairs each box of boolSettings with its slot. The rows are found by name, so their order
    // here does not matter.
    static const BoxSlot boxSlots[] = {
        {"cb_subgroups", &OV_Preferences::on_cb_subgroups_toggled},
        {"cb_autoExpand", &OV_Preferences::on_cb_autoExpand_toggled},
        {"cb_autoScroll", &OV_Preferences::on_cb_autoScroll_toggled},
        {"cb_msaa", &OV_Preferences::on_cb_msaa_toggled},
        {"cb_fxaa", &OV_Preferences::on_cb_fxaa_toggled},
        {"cb_autoPlayAfterLoad", &OV_Preferences::on_cb_autoPlayAfterLoad_clicked},
        {"cb_openProjectAtStartup", &OV_Preferences::on_cb_openProjectAtStartup_clicked},
        {"cb_fendralSyncAtStartup", &OV_Preferences::on_cb_fendralSyncAtStartup_clicked},
        {"cb_askBeforeQuitting", &OV_Preferences::on_cb_askBeforeQuitting_clicked},
        {"cb_satisfactionSurveys", &OV_Preferences::on_cb_satisfactionSurveys_clicked},
        {"cb_checkUpdates", &OV_Preferences::on_cb_checkUpdates_clicked},
        {"cb_showStartupWarning", &OV_Preferences::on_cb_showStartupWarning_clicked},
        {"cb_videoRendering_hw_accel", &OV_Preferences::on_cb_videoRendering_hw_accel_toggled},
    };
    const QWidget* page = m_pages->widget(which);
    for (const BoolSetting& b : boolSettings) {
        if (b.page != which)
            continue;
        auto* box = page->findChild<QCheckBox*>(QString::fromLatin1(b.box));
        box->setChecked(storedBoolSetting(b));
        const auto slot = std::find_if(std::begin(boxSlots), std::end(boxSlots), [&b](const BoxSlot& s) {
            return qstrcmp(s.box, b.box) == 0;
        });
        // A new row in boolSettings needs a row in boxSlots too. Without one, a debug build stops
        // here, and a build without assertions shows the stored value but leaves the box
        // unconnected.
        Q_ASSERT(slot != std::end(boxSlots));
        if (slot == std::end(boxSlots))
            continue;
        if (b.onToggled)
            connect(box, &QCheckBox::toggled, this, slot->slot);
        else
            connect(box, &QCheckBox::clicked, this, slot->slot);
    }
}

// Finds the row by the box's object name, so the key, the default and the push stay in the table
// and the slots pass no more than a name. A name with no row writes nothing, without any warning.
void OV_Preferences::writeBoolSetting(const char* box, bool on)
{
    for (const BoolSetting& b : boolSettings)
        if (qstrcmp(b.box, box) == 0)
            writeBool(b, glManager(), on);
}

void OV_Preferences::on_cb_subgroups_toggled(bool checked) { writeBoolSetting("cb_subgroups", checked); }
void OV_Preferences::on_cb_autoScroll_toggled(bool checked) { writeBoolSetting("cb_autoScroll", checked); }
void OV_Preferences::on_cb_autoExpand_toggled(bool checked) { writeBoolSetting("cb_autoExpand", checked); }
void OV_Preferences::on_cb_msaa_toggled(bool checked) { writeBoolSetting("cb_msaa", checked); }
void OV_Preferences::on_cb_fxaa_toggled(bool checked) { writeBoolSetting("cb_fxaa", checked); }
void OV_Preferences::on_cb_openProjectAtStartup_clicked(bool checked)
{
    writeBoolSetting("cb_openProjectAtStartup", checked);
}
void OV_Preferences::on_cb_autoPlayAfterLoad_clicked(bool checked)
{
    writeBoolSetting("cb_autoPlayAfterLoad", checked);
}
void OV_Preferences::on_cb_startAtStartup_clicked(bool checked) { OV2::currentSettings().setStartWithWindows(checked); }
void OV_Preferences::on_cb_askBeforeQuitting_clicked(bool checked)
{
    writeBoolSetting("cb_askBeforeQuitting", checked);
}
void OV_Preferences::on_cb_checkUpdates_clicked(bool checked) { writeBoolSetting("cb_checkUpdates", checked); }
void OV_Preferences::on_cb_showStartupWarning_clicked(bool checked)
{
    writeBoolSetting("cb_showStartupWarning", checked);
}
void OV_Preferences::on_cb_fendralSyncAtStartup_clicked(bool checked)
{
    writeBoolSetting("cb_fendralSyncAtStartup", checked);
}
void OV_Preferences::on_cb_videoRendering_hw_accel_toggled(bool checked)
{
    writeBoolSetting("cb_videoRendering_hw_accel", checked);
}
void OV_Preferences::on_cb_satisfactionSurveys_clicked(bool checked)
{
    writeBoolSetting("cb_satisfactionSurveys", checked);
}

void OV_Preferences::on_lineEdit_decoders_editingFinished()
{
    // sender() is null when the slot is called directly and not through a signal. The field is
    // then looked up by name, which still gives null if the Graphics page has not been built.
    auto* decoders = qobject_cast<QLineEdit*>(sender());
    if (!decoders)
        decoders = findChild<QLineEdit*>(QStringLiteral("lineEdit_decoders"));
    if (!decoders)
        return;
    // Empty parts are kept and nothing is trimmed: the list is stored as
    // typed, and the media engine reads it entry by entry.
    store().setValue(QStringLiteral("hwAccelMDKDecoders"), decoders->text().split(QLatin1Char(',')));
}

// Needs the Defaults page's combos to exist, so it runs at the end of that page's builder. A value
// taken from the older key is shown and not written back; the older key goes on deciding until the
// combo is used.
void OV_Preferences::loadClipSettings()
{
    QSettings& s = store();
    for (const ClipSetting& c : clipSettings) {
        const bool older = s.value(QString::fromLatin1(c.olderKey), false).toBool();
        const bool clip = s.value(QString::fromLatin1(c.key), older).toBool();
        m_pages->widget(DefaultsPage)->findChild<QComboBox*>(QString::fromLatin1(c.combo))->setCurrentIndex(clip ? 1 : 0);
    }
}

void OV_Preferences::loadCursorSettings()
{
    QSettings& s = store();
    const QColor stored = s.value(QStringLiteral("cursorColor"), QColor(255, 255, 255, 255)).value<QColor>();
    for (int i = 0; i < int(std::size(swatches)); ++i) {
        const QColor c = swatches[i].color;
        // Adds up the differences of the three channels, leaving alpha out. A stored (253, 1, 2)
        // is 1 + 1 + 0 = 2 away from red, (254, 0, 2), and selects it; a difference of 5 or more
        // selects nothing.
        const int difference = std::abs(stored.red() - c.red()) + std::abs(stored.green() - c.green())
                               + std::abs(stored.blue() - c.blue());
        if (stored.isValid() && difference < 5)
            m_swatches->button(i)->setChecked(true);
    }
    // The sliders are already connected to their storing slots and to their spin boxes, so a value
    // that moves one also updates the box and is stored again. A stored thickness of 20 is clamped
    // to the maximum of 10, and since that differs from the initial 1, the slot stores 10.
    m_opacity->setValue(s.value(QStringLiteral("cursorOpacity"), 100).toInt());
    m_thickness->setValue(s.value(QStringLiteral("cursorThickness"), 1).toInt());
}

void OV_Preferences::showEvent(QShowEvent* event)
{
    // The project file may have been moved or deleted while the dialog was hidden, so its presence
    // is checked again each time the dialog is shown.
    refreshStartupProjectRow();
    QDialog::showEvent(event);
    // fitCurrentPage() returns early for a hidden dialog. Qt has already marked the widget as
    // visible when the show event arrives, so the measuring can be done here.
    fitCurrentPage();
}

void OV_Preferences::fitCurrentPage()
{
    // The pages do not scroll, and wrapped texts take the lines the page's
    // real width gives them: the dialog grows to show the page whole with
    // its sections unfolded, whatever the font's size. Laid out only while
    // shown.
    QWidget* shown = m_pages->currentWidget();
    if (!isVisible() || !shown || !shown->layout())
        return;
    // Carries out any pending layout now. The width and height of m_pages read below would
    // otherwise still be those from before the page was switched or filled.
    layout()->activate();
    const int needed = shown->layout()->hasHeightForWidth() ? shown->layout()->totalHeightForWidth(m_pages->width())
                                                            : shown->layout()->totalSizeHint().height();
    // A page that needs 560 pixels in a stack 430 high makes the dialog 130 taller. A page that
    // needs less gives a negative number and leaves the size alone, so going back to a shorter
    // page does not shrink the dialog.
    const int missing = needed - m_pages->height();
    if (missing > 0)
        resize(width(), height() + missing);
}

void OV_Preferences::refreshStartupProjectRow()
{
    // showEvent() calls this whether or not the Startup page has been built, and the labels used
    // below do not exist before that.
    if (!m_built[StartupPage])
        return;
    const QString path = store().value(QStringLiteral("startupProjectPath")).toString();
    // An empty path means that no project was chosen. It counts as found, so the row reads
    // "(none)" without the warning or the red text.
    const bool found = path.isEmpty() || QFileInfo::exists(path);
    m_startupFileNotFound->setVisible(!found);
    m_startupProject->setToolTip(path);
    // The timers below have the dialog as their context and are dropped if it goes. The guarded
    // pointer covers the label going first, and is tested again in each step because either step
    // may run after that.
    const QPointer<QLabel> label(m_startupProject);
    // The elision needs the label's laid-out width: it is read once the
    // event loop has laid the row out, and the text set a turn later.
    QTimer::singleShot(0, this, [this, label, path, found] {
        if (!label)
            return;
        // Eliding on the left keeps the end of the path, where the file name is; the tooltip holds
        // the whole path. The floor of 20 pixels keeps a usable width when the label is very
        // narrow or has none yet.
        const QString text = path.isEmpty()
                                 ? QStringLiteral("(none)")
                                 : label->fontMetrics().elidedText(path, Qt::ElideLeft, std::max(label->width(), 20));
        QTimer::singleShot(0, this, [label, text, found] {
            if (!label)
                return;
            // Style sheet rules that test a property are matched when a widget is polished.
            // Changing the property alone would keep the former colour, hence the unpolish and
            // polish that follow.
            label->setProperty("fileFound", found);
            label->setText(text);
            label->style()->unpolish(label);
            label->style()->polish(label);
            label->update();
        });
    });
}

void OV_Preferences::onTabToggled(int tabIdx, bool toggled)
{
    // A change of tab arrives twice, once for the tab going off and once for the tab coming on;
    // the second one alone switches the page. The range check keeps the cast to Page and the index
    // into m_built valid.
    if (!toggled || tabIdx < 0 || tabIdx >= PageCount)
        return;
    // Builds before switching, so that the page is not shown empty and fitCurrentPage() measures
    // its real contents.
    page(Page(tabIdx));
    m_pages->setCurrentIndex(tabIdx);
    fitCurrentPage();
}

void OV_Preferences::on_pb_chooseStartupProject_released()
{
    const QString path = OV2::chooseFileToOpen(
        this, tr("Choose project to load at startup"), QString(),
        tr("%1 project file (*%2)").arg(OV2::productName(), OV2::projectFileExtension()));
    // No file was chosen. The project stored before is kept.
    if (path.isEmpty())
        return;
    store().setValue(QStringLiteral("startupProjectPath"), path);
    refreshStartupProjectRow();
}

void OV_Preferences::on_pb_resetWarnings_pressed() { OV2::currentSettings().resetWarnings(); }

void OV_Preferences::on_cb_perfMode_activated(int index)
{
    // Read once at start: the store changes, the running mode does not.
    store().setValue(QStringLiteral("singleThreaded"), index == 0);
    m_restartNotice->show();
}

// ---- the reload schedule, mirrored both ways with the schedule the page edits

void OV_Preferences::setUpAutoReload()
{
    connect(m_calendarButton, &QPushButton::clicked, this, &OV_Preferences::openCalendarPopup);
    // One style object for every dialog: made once, owned by the application.
    static QStyle* const windowsStyle = [] {
        QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(QCoreApplication::instance());
        return style;
    }();
    // QWidget::setStyle() does not take ownership, so many combos can share the one object. It can
    // be null if the style could not be created, and the combo then keeps the style it has.
    if (windowsStyle)
        m_timeUnit->setStyle(windowsStyle);
    // Adding the first item to an empty combo moves its current index to 0. The items go in before
    // connectAutoReloadControls() runs, or this would reach the schedule as a request for the unit
    // "day".
    m_timeUnit->addItems({QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month")});
    auto* openAtStartup = findChild<QCheckBox*>(QStringLiteral("cb_openProjectAtStartup"));
    connect(openAtStartup, &QCheckBox::toggled, m_scheduledReload, &QWidget::setEnabled);
    // The connection above reports later changes of the box and not the state it already has, so
    // the starting state is read from the store.
    m_scheduledReload->setEnabled(store().value(QStringLiteral("openProjectAtStartup"), false).toBool());
    // The onChangeAutoReload slots and the update functions use m_reloadSchedule without testing
    // it. They may be connected or called only past this point.
    if (!m_reloadSchedule)
        return;
    updateAutoReloadUi();
    connectAutoReloadControls();
    connectAutoReloaderChangeSignalsToUi();
}

OV2::CalendarWidget* OV_Preferences::calendarPopup()
{
    // Made at the first use: a calendar costs more to build than the rest
    // of its section, and most starts never open it.
    if (!m_calendar) {
        m_calendar = new OV2::CalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("calendarPopup"));
        m_calendar->hide();
        if (m_reloadSchedule) {
            // The date is set before the signal is connected, so filling the calendar is not taken
            // for a choice by the operator. Changes made to the schedule before the first opening
            // are picked up here, as updateAutoReloadFromDateUi() skips a calendar that does not
            // exist yet.
            m_calendar->setSelectedDate(m_reloadSchedule->reloadFromDate());
            connect(m_calendar, &OV2::CalendarWidget::dateSelected, this,
                    &OV_Preferences::onChangeAutoReloadFromDateRequested);
        }
    }
    return m_calendar;
}

void OV_Preferences::openCalendarPopup()
{
    calendarPopup();
    QWidget* reference = OV2::mainWindowWidget();
    const QPoint global = m_calendarButton->mapToGlobal(QPoint(0, 0));
    // The position is worked out in the main window's coordinates, or in global ones without a
    // main window. With the button at x 500 and a calendar 200 wide, the left edge comes to 500 -
    // 200 - 10 = 290. With a button 20 high and a calendar 180 high, the top lies (20 - 180) / 2 =
    // -80 from the button's, which centres them.
    const QPoint p = reference ? reference->mapFromGlobal(global) : global;
    // Left of the button, 10 pixels away, centred on it.
    const QPoint at(p.x() - m_calendar->width() - 10, p.y() + (m_calendarButton->height() - m_calendar->height()) / 2);
    m_calendar->move(reference ? reference->mapToGlobal(at) : at);
    // The same popup is used from one opening to the next, so the day may have changed since it
    // was last shown.
    m_calendar->refreshToday();
    m_calendar->show();
    m_calendar->setFocus();
}

// Sends the operator's changes to the schedule. Called once for each dialog, after the controls
// have been filled; a second call would send every request twice.
void OV_Preferences::connectAutoReloadControls()
{
    connect(m_autoreload, &QCheckBox::toggled, this, &OV_Preferences::onChangeAutoReloadToggledRequested);
    connect(m_timeUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OV_Preferences::onChangeAutoReloadPeriodUnitRequested);
    connect(m_period, &OV2::OV_CustomSpinBox::valueChanged_int, this,
            &OV_Preferences::onChangeAutoReloadPeriodValueRequested);
    for (QPushButton* day : m_days)
        connect(day, &QPushButton::toggled, this, &OV_Preferences::onChangeAutoReloadWeekDaysRequested);
    for (QTimeEdit* edit : m_times)
        connect(edit, &QTimeEdit::timeChanged, this, &OV_Preferences::onChangeAutoReloadTimeRequested);
}

void OV_Preferences::connectAutoReloaderChangeSignalsToUi()
{
    m_reloadSchedule->followChanges(this, [this](OV2::ReloadSchedule::Change change) { updateScheduleUi(change); });
}

// Runs the one update that belongs to the changed part, using the change's number as an index. The
// number must lie below changeCount. The assertion checks the length of the table and not its
// order, so a part added to the enumeration has to be placed here at the same position.
void OV_Preferences::updateScheduleUi(OV2::ReloadSchedule::Change change)
{
    // In the order of ReloadSchedule::Change.
    static constexpr void (OV_Preferences::*updates[])() = {
        &OV_Preferences::updateAutoReloadToggledUi,     &OV_Preferences::updateAutoReloadPeriodUnitUi,
        &OV_Preferences::updateAutoReloadPeriodValueUi, &OV_Preferences::updateAutoReloadWeekDaysUi,
        &OV_Preferences::updateAutoReloadTimeUi,        &OV_Preferences::updateAutoReloadFromDateUi,
        &OV_Preferences::updateAutoReloadNextReloadUi};
    static_assert(std::size(updates) == std::size_t(OV2::ReloadSchedule::changeCount),
                  "one update for each part of the schedule");
    (this->*updates[int(change)])();
}

void OV_Preferences::onChangeAutoReloadToggledRequested(bool on) { m_reloadSchedule->setAutoReloadToggled(on); }

// Passes the request on and touches no other control. The time page that suits the unit is
// switched in updateAutoReloadPeriodUnitUi(), when the schedule reports the change, so the
// controls follow what the schedule holds.
void OV_Preferences::onChangeAutoReloadPeriodUnitRequested(int unit) { m_reloadSchedule->setReloadPeriodUnit(unit); }

void OV_Preferences::onChangeAutoReloadPeriodValueRequested(int value)
{
    m_reloadSchedule->setReloadPeriodValue(value);
}

// Any day's button leads here, and the whole week is read and sent each time, so the slot does not
// need to know which one changed. Monday and Friday checked give true at 0 and 4 and false
// elsewhere.
void OV_Preferences::onChangeAutoReloadWeekDaysRequested()
{
    OV2::ReloadSchedule::WeekDays days{};
    for (int i = 0; i < 7; ++i)
        days[size_t(i)] = m_days[i]->isChecked();
    m_reloadSchedule->setReloadWeekDays(days);
}

void OV_Preferences::onChangeAutoReloadTimeRequested(QTime time) { m_reloadSchedule->setReloadTime(time); }

void OV_Preferences::onChangeAutoReloadFromDateRequested(QDate date) { m_reloadSchedule->setReloadFromDate(date); }

void OV_Preferences::updateAutoReloadToggledUi()
{
    // Without the blocker, setting the box would emit toggled and send the schedule's own value
    // back to it as a new request. The other update functions silence their controls for the same
    // reason.
    const QSignalBlocker quiet(m_autoreload);
    m_autoreload->setChecked(m_reloadSchedule->isAutoReloadToggled());
}

void OV_Preferences::updateAutoReloadPeriodUnitUi()
{
    const QSignalBlocker quietUnit(m_timeUnit);
    const QSignalBlocker quietPages(m_timePages);
    const int unit = m_reloadSchedule->reloadPeriodUnit();
    m_timeUnit->setCurrentIndex(unit);
    m_timePages->setCurrentIndex(unit);
}

void OV_Preferences::updateAutoReloadPeriodValueUi()
{
    const QSignalBlocker quiet(m_period);
    m_period->setValue(m_reloadSchedule->reloadPeriodValue());
}

void OV_Preferences::updateAutoReloadWeekDaysUi()
{
    const OV2::ReloadSchedule::WeekDays days = m_reloadSchedule->reloadWeekDays();
    for (int i = 0; i < 7; ++i) {
        const QSignalBlocker quiet(m_days[i]);
        m_days[i]->setChecked(days[size_t(i)]);
    }
}

// The schedule has a single time of day, while the daily, weekly and monthly pages each have an
// edit of their own. All three are set, so that switching the unit shows the same time.
void OV_Preferences::updateAutoReloadTimeUi()
{
    const QTime time = m_reloadSchedule->reloadTime();
    for (QTimeEdit* edit : m_times) {
        const QSignalBlocker quiet(edit);
        edit->setTime(time);
    }
}

void OV_Preferences::updateAutoReloadFromDateUi()
{
    const QDate date = m_reloadSchedule->reloadFromDate();
    // The C locale gives English month names whatever the system's language. The day is written
    // without a leading zero, "March 5", where the next reload line writes "March 05".
    m_fromDate->setText(QLocale::c().toString(date, QStringLiteral("MMMM d, yyyy")));
    // There is no calendar until the popup is first opened. calendarPopup() reads the date from
    // the schedule itself when it makes one.
    if (m_calendar) {
        const QSignalBlocker quiet(m_calendar);
        m_calendar->setSelectedDate(date);
    }
}

void OV_Preferences::updateAutoReloadNextReloadUi()
{
    const std::optional<QDateTime> next = m_reloadSchedule->nextReloadDateTime();
    // With no reload planned the whole row goes, information dot included. The label keeps its
    // former text, which is replaced before the row is shown again.
    if (!next) {
        m_nextReloadInfo->hide();
        return;
    }
    m_nextReload->setText(tr("Next reload: %1 at %2")
                              .arg(QLocale::c().toString(next->date(), QStringLiteral("MMMM dd, yyyy")),
                                   next->time().toString(QStringLiteral("hh:mm"))));
    m_nextReloadInfo->show();
}

// Fills all the schedule's controls by running each update once, as if every part had changed. It
// relies on the values of Change running from 0 to changeCount - 1 without gaps; a part added that
// way is loaded with no edit here.
void OV_Preferences::updateAutoReloadUi()
{
    for (int part = 0; part < OV2::ReloadSchedule::changeCount; ++part)
        updateScheduleUi(OV2::ReloadSchedule::Change(part));
}
