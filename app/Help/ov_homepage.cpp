/*
 * Builds the welcome dialog: a left column with logo, version and project buttons, and a right one
 * with the Recent and Resources tabs and the start-up check box. The constructor lays out
 * everything but the recent projects; refreshAndShow fills those from the settings and then shows
 * the dialog, so a plain show() would present an empty or outdated list. Choosing a project closes
 * the dialog first and then passes the request to the ProjectCommands object, if there is one. The
 * entry widgets themselves hold which project is selected, and the check box writes its setting as
 * soon as it changes.
 */
#include "app/Help/ov_homepage.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/dialogwidgets.h"
#include "app/Help/ov_orvane.h"
#include "app/Help/weblinks.h"
#include "app/Interface/ov_widgets/ov_widgetrecentfile.h"
#include "app/Interface/ov_widgets/rateyourexperiencebutton.h"
#include "app/projectcommands.h"
#include "app/settings.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Read with a default of true, so the box is checked until the user has changed it once.
const char* const showAtStartupKey = "showWelcomeWindowAtStartup";
const char* const recentProjectsKey = "recentProjects";
// Limits the entries shown, not the paths looked at: files that no longer exist use up no place.
constexpr int recentShown = 4;

// Makes a heading with a rule filling the rest of its row. The two numbers only go into object
// names: index 2 and lineIndex 5 give frame_subtitle_param_2, layout_subtitle_2, label_title_2 and
// line_5. The frame belongs to parent, and the caller adds it to a layout.
QFrame* makeSubtitle(QWidget* parent, int index, const QString& text, int lineIndex, int rightMargin)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frame_subtitle_param_%1").arg(index));
    frame->setFixedHeight(30);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("layout_subtitle_%1").arg(index));
    row->setSpacing(6);
    row->setContentsMargins(6, 0, rightMargin, 0);
    auto* title = new QLabel(text, frame);
    title->setObjectName(QStringLiteral("label_title_%1").arg(index));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: white;"));
    auto* line = new QFrame(frame);
    line->setObjectName(QStringLiteral("line_%1").arg(lineIndex));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Exactly the two one-pixel borders set below, dark over light, which together look like an
    // engraved line.
    line->setFixedHeight(2);
    line->setStyleSheet(QStringLiteral("border: none; border-top: 1px solid #111111; border-bottom: 1px solid #444444;"));
    row->addWidget(title);
    // The stretch of 1 gives the line all the width the title leaves over.
    row->addWidget(line, 1);
    return frame;
}

// Filled by position in the constructor's brace lists. Five of the members are plain const char*,
// so a swapped pair still compiles and only shows up as wrong object names or a missing icon; a
// new member is best added at the end.
struct Card
{
    const char* widget;
    const char* button;
    int width;
    const char* icon;
    const char* titleLabel;
    QString title;
    const char* captionLabel;
    QString caption;
};

// Builds one clickable tile: an icon, a title and a caption with a single button over all of it.
// The button is returned through buttonOut, which must not be null, so that the constructor can
// connect it; the tile itself belongs to parent.
QWidget* makeCard(QWidget* parent, const Card& c, QPushButton** buttonOut)
{
    auto* card = new QWidget(parent);
    card->setObjectName(QString::fromLatin1(c.widget));
    card->setFixedHeight(60);
    // The children are placed by fixed geometry without a layout, so the tile has to reserve its
    // own room. The button starts at 7: with a width of 181 it ends at 188, inside the minimum of
    // 191.
    card->setMinimumWidth(c.width + 10);
    auto* title = new QLabel(c.title, card);
    title->setObjectName(QString::fromLatin1(c.titleLabel));
    title->setGeometry(70, 0, 111, 31);
    title->setStyleSheet(QStringLiteral("font-size: 12px; color: white; font-weight: bold;"));
    auto* caption = new QLabel(c.caption, card);
    caption->setObjectName(QString::fromLatin1(c.captionLabel));
    caption->setGeometry(70, 30, 111, 31);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; color: #a2a2a2;"));
    auto* button = new QPushButton(card);
    button->setObjectName(QString::fromLatin1(c.button));
    // Icon and labels share the row by arithmetic: 7 for the offset, 12 for the padding and 44 for
    // the icon end at 63, and the labels start at 70. A larger icon or padding would run into the
    // text.
    button->setGeometry(7, 0, c.width, 51);
    button->setIcon(QIcon(QString::fromLatin1(c.icon)));
    button->setIconSize(QSize(44, 32));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding-left: 12px;"
                                         " background: transparent; }"));
    button->setCursor(Qt::PointingHandCursor);
    // The button must lie above both labels so that a click on the text reaches it; its
    // transparent background lets them show through.
    button->raise();
    *buttonOut = button;
    return card;
}

// Appends this dialog's rules to the shared frameless style. Several of them select by object
// name, such as widget_left, cb_showAtStartup and label_accessible, so renaming one of those
// widgets in the constructor silently drops its look.
QString homePageStyle()
{
    return OV2::framelessDialogStyle(QStringLiteral("OV_HomePage"),
                                     OV2::PanelWidget::Frame, QStringLiteral("width: 66px; height: 18px;"))
           + QStringLiteral(
               "QWidget#widget_left { border: none; border-right: 1px solid #111111; margin: 0px; background: #303030; }"
               "QWidget#widget_right { border: none; border-left: 1px solid #333333; margin: 0px; background: transparent; }"
               "QLabel { color: white; }"
               "QTabWidget QWidget { background-color: #2c2c2c; }"
               "QTabWidget::pane { border: none; }"
               "QTabWidget::tab-bar { alignment: center; }"
               "QTabBar::tab { width: 100px; height: 23px; font-size: 11px; font-weight: bold; background: #3d3d3d;"
               " color: #848484; padding-bottom: 1px; border: 1px solid #111111; border-right: none; margin-bottom: 10px; }"
               "QTabBar::tab:last { border-right: 1px solid #111111; }"
               "QTabBar::tab:selected { color: #232323; background: #ffb11b; }"
               "QCheckBox#cb_showAtStartup { font-size: 12px; color: white; }"
               "QCheckBox#cb_showAtStartup::indicator { width: 16px; height: 16px; }"
               "QCheckBox#cb_showAtStartup::indicator:unchecked { image: url(:/icones/checkbox/checkbox_off_32x32.png); }"
               "QCheckBox#cb_showAtStartup::indicator:checked { image: url(:/icones/checkbox/checkbox_on_32x32.png); }"
               "QLabel#label_accessible { color: #a2a2a2; font-size: 12px; }");
}

} // namespace

// Keeps the projects pointer as it is and accepts null, in which case the project buttons only
// close the dialog. A non-null object has to outlive the dialog, since the slots test for null and
// nothing more.
OV_HomePage::OV_HomePage(QWidget* parent, OV2::ProjectCommands* projects) : QDialog(parent), m_projects(projects)
{
    OV2::setFramelessFromTheStart(this);
    // The same name is handed to framelessDialogStyle in homePageStyle, so the two have to change
    // together.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OV_HomePage"));
    resize(778, 480);
    // Equal minimum and maximum pin the height at 480, while the width set by resize is only a
    // starting value.
    setMinimumHeight(480);
    setMaximumHeight(480);
    setWindowTitle(tr("Dialog"));
    setStyleSheet(homePageStyle());

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this);
    panel.outer->setSpacing(0);
    QWidget* content = panel.panel;
    content->setFixedHeight(462);
    panel.outer->setAlignment(content, Qt::AlignTop);
    QVBoxLayout* contentLayout = panel.layout;
    m_titleBar = panel.titleBar;
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    // A margin of -1 leaves that side at the style's default; only top and bottom are forced to 0
    // here.
    row->setContentsMargins(-1, 0, -1, 0);
    contentLayout->addLayout(row);

    // The left column: logo, welcome, version, the two project buttons.
    auto* left = new QWidget(content);
    left->setObjectName(QStringLiteral("widget_left"));
    left->setFixedWidth(250);
    left->setAttribute(Qt::WA_StyledBackground);
    // A widget's own sheet wins over its ancestors' where they conflict. This grey therefore
    // replaces the background that homePageStyle gives widget_left, while the border from there
    // still applies.
    left->setStyleSheet(QStringLiteral("QWidget#widget_left { background: #3d3d3d; }"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    leftLayout->setSpacing(7);
    leftLayout->setContentsMargins(25, 35, 25, 25);
    auto* logo = new QFrame(left);
    logo->setObjectName(QStringLiteral("frame_iconOV"));
    logo->setFrameShape(QFrame::StyledPanel);
    logo->setFrameShadow(QFrame::Raised);
    logo->setMinimumHeight(120);
    logo->setMaximumHeight(180);
    logo->setStyleSheet(QStringLiteral("border: none; image: url(:/icones/logo/logo_OVbrand_240x240.png);"));
    leftLayout->addWidget(logo);
    leftLayout->addSpacerItem(new QSpacerItem(20, 9, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // A first text only; the end of the constructor replaces it with one naming the product.
    auto* welcome = new QLabel(tr("Welcome to Orvane"), left);
    welcome->setObjectName(QStringLiteral("label"));
    welcome->setMaximumHeight(24);
    QFont bold = welcome->font();
    bold.setBold(true);
    welcome->setFont(bold);
    welcome->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: white;"));
    welcome->setAlignment(Qt::AlignCenter);
    leftLayout->addWidget(welcome);
    // The number is added further down, once the dialog has been finished.
    auto* version = new QLabel(tr("Version: "), left);
    version->setObjectName(QStringLiteral("label_version"));
    version->setStyleSheet(QStringLiteral("font-size: 14px; color: #a2a2a2;"));
    version->setAlignment(Qt::AlignCenter);
    leftLayout->addWidget(version);
    leftLayout->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // The only spacer in this column that may grow: it takes the spare height and so keeps the
    // project buttons at the bottom.
    leftLayout->addSpacerItem(new QSpacerItem(20, 80, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* create = new QPushButton(tr("Create New Project"), left);
    create->setObjectName(QStringLiteral("pb_createProject"));
    create->setFixedHeight(25);
    auto* openExisting = new QPushButton(tr("Open Existing Project..."), left);
    openExisting->setObjectName(QStringLiteral("pb_openExistingProject"));
    openExisting->setFixedHeight(25);
    leftLayout->addWidget(create);
    leftLayout->addWidget(openExisting);
    leftLayout->addSpacerItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    leftLayout->addWidget(new RateYourExperienceButton(left));
    row->addWidget(left);

    // The right column: the Recent and Resources tabs, the start-up box.
    auto* right = new QWidget(content);
    right->setObjectName(QStringLiteral("widget_right"));
    right->setFixedWidth(500);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    rightLayout->setContentsMargins(25, 20, 25, 25);
    m_tabs = new QTabWidget(right);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::North);
    m_tabs->setTabShape(QTabWidget::Rounded);
    m_tabs->tabBar()->setAutoHide(false);
    rightLayout->addWidget(m_tabs);

    // Created without a parent: addTab below hands the page to the tab widget, which then deletes
    // it.
    m_tabRecent = new QWidget;
    m_tabRecent->setObjectName(QStringLiteral("tab_recent"));
    auto* recentOuter = new QVBoxLayout(m_tabRecent);
    recentOuter->setObjectName(QStringLiteral("verticalLayout_12"));
    recentOuter->setContentsMargins(0, 4, 0, 20);
    auto* recentInner = new QVBoxLayout;
    recentInner->setObjectName(QStringLiteral("verticalLayout_11"));
    recentInner->setContentsMargins(-1, -1, -1, 0);
    recentOuter->addLayout(recentInner);
    recentInner->addWidget(makeSubtitle(m_tabRecent, 2, tr("Recently opened projects"), 5, 6));
    // Left empty here and kept as a member, because updateRecentProjects empties and refills it on
    // each refresh. It must hold nothing but entries, as a refresh deletes everything in it.
    m_recentLayout = new QVBoxLayout;
    m_recentLayout->setObjectName(QStringLiteral("layout_recentProjects"));
    m_recentLayout->setSpacing(10);
    m_recentLayout->setContentsMargins(-1, 9, -1, -1);
    recentInner->addLayout(m_recentLayout);
    // Takes up the free height, so a short list stays at the top and the Open button at the
    // bottom.
    recentInner->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* openRow = new QHBoxLayout;
    openRow->setObjectName(QStringLiteral("horizontalLayout_7"));
    openRow->setContentsMargins(-1, -1, 6, -1);
    openRow->addStretch(1);
    auto* openSelected = new QPushButton(tr("Open"), m_tabRecent);
    openSelected->setObjectName(QStringLiteral("pb_openSelectedProject"));
    openSelected->setFixedSize(80, 25);
    openSelected->setStyleSheet(
        OV2::dialogButtonStyle(QStringLiteral("QPushButton"), QStringLiteral("width: 66px; height: 18px;")));
    openRow->addWidget(openSelected);
    recentInner->addLayout(openRow);
    // Must stay the first tab: updateRecentProjects shows and hides it by index 0.
    m_tabs->addTab(m_tabRecent, tr("Recent"));

    auto* learn = new QWidget;
    learn->setObjectName(QStringLiteral("tab_learn"));
    auto* learnLayout = new QVBoxLayout(learn);
    learnLayout->setObjectName(QStringLiteral("verticalLayout_14"));
    learnLayout->setSpacing(6);
    learnLayout->setContentsMargins(0, 0, 0, 20);
    learnLayout->addWidget(makeSubtitle(learn, 4, tr("Start training and become an expert"), 11, 6), 0, Qt::AlignVCenter);
    const QString product = OV2::productName();
    // These four stay null until the makeCard calls below fill them, so each card has to be made
    // before the connects at the end.
    QPushButton* userManual = nullptr;
    QPushButton* facebookEN = nullptr;
    QPushButton* facebookFR = nullptr;
    QPushButton* forum = nullptr;
    auto* manualRow = new QHBoxLayout;
    manualRow->setObjectName(QStringLiteral("horizontalLayout_8"));
    manualRow->setContentsMargins(-1, -1, 0, 0);
    manualRow->addWidget(makeCard(learn,
                                  {"widget_userManual", "pb_userManual", 181, ":/icones/WelcomingWindow/tutorials.png",
                                   "label_29", tr("User manual"), "label_30", tr("Online guide")},
                                  &userManual),
                         0, Qt::AlignVCenter);
    learnLayout->addLayout(manualRow);
    learnLayout->addWidget(makeSubtitle(learn, 5, tr("A question? Ask our community"), 13, 0), 0, Qt::AlignVCenter);
    // Two columns: the Facebook groups side by side in row 0, the forum below the first of them.
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(-1, -1, 0, 0);
    grid->addWidget(makeCard(learn,
                             {"widget_facebookEN", "pb_facebookEN", 171, ":/icones/WelcomingWindow/facebook.png",
                              "label_27", tr("%1 [EN]").arg(product), "label_28", tr("Facebook group")},
                             &facebookEN),
                    0, 0);
    grid->addWidget(makeCard(learn,
                             {"widget_facebookFR", "pb_facebookFR", 171, ":/icones/WelcomingWindow/facebook.png",
                              "label_24", tr("%1 [FR]").arg(product), "label_23", tr("Facebook group")},
                             &facebookFR),
                    0, 1);
    grid->addWidget(makeCard(learn,
                             {"widget_forum", "pb_forum", 181, ":/icones/WelcomingWindow/forum.png", "label_25",
                              tr("Forum"), "label_26", tr("Discussion space")},
                             &forum),
                    1, 0);
    learnLayout->addLayout(grid);
    m_tabs->addTab(learn, tr("Resources"));

    auto* startup = new QWidget(right);
    startup->setObjectName(QStringLiteral("widget_showAtStartup"));
    auto* startupLayout = new QVBoxLayout(startup);
    startupLayout->setObjectName(QStringLiteral("verticalLayout"));
    startupLayout->setContentsMargins(-1, 1, -1, 1);
    m_showAtStartup = new QCheckBox(tr(" Show this window at startup"), startup);
    m_showAtStartup->setObjectName(QStringLiteral("cb_showAtStartup"));
    // A starting state only; the stored setting replaces it below.
    m_showAtStartup->setChecked(true);
    m_showAtStartup->setIconSize(QSize(0, 0));
    auto* accessible = new QLabel(tr("Accessible under Help > Welcome Window..."), startup);
    accessible->setObjectName(QStringLiteral("label_accessible"));
    startupLayout->addWidget(m_showAtStartup);
    startupLayout->addWidget(accessible);
    rightLayout->addWidget(startup);
    row->addWidget(right);

    OV2::finishFramelessDialog(this, true, m_titleBar, product);
    contentLayout->setAlignment(Qt::AlignTop);
    m_recentLayout->setAlignment(Qt::AlignTop);
    m_tabs->setCurrentIndex(0);
    version->setText(tr("Version: ") + OV2::versionString());

    // The slots for recent projects are not connected here, because the entries do not exist yet;
    // updateRecentProjects connects each one as it creates it.
    connect(create, &QPushButton::released, this, &OV_HomePage::newProject);
    connect(openExisting, &QPushButton::released, this, &OV_HomePage::openExistingProject);
    connect(openSelected, &QPushButton::released, this, &OV_HomePage::openSelectedProject);
    connect(userManual, &QPushButton::released, this, &OV_HomePage::openLinkUserManual);
    connect(facebookEN, &QPushButton::released, this, &OV_HomePage::openLinkFacebookEN);
    connect(facebookFR, &QPushButton::released, this, &OV_HomePage::openLinkFacebookFR);
    connect(forum, &QPushButton::released, this, &OV_HomePage::openLinkForum);

    // Restored before toggled is connected, so loading the setting does not write it straight
    // back.
    m_showAtStartup->setChecked(
        OV2::currentSettings().store().value(QString::fromLatin1(showAtStartupKey), true).toBool());
    connect(m_showAtStartup, &QCheckBox::toggled, this, &OV_HomePage::onShowAtStartupChanged);

    welcome->setText(tr("Welcome to %1").arg(product));
}

// The widgets belong to their Qt parents, so there is nothing to delete by hand, including the
// entries in m_recentProjectWidgets.
OV_HomePage::~OV_HomePage() = default;

// The list is rebuilt each time, so projects added to or deleted from disk since the last showing
// are taken into account. show() returns at once and does not wait for a choice.
void OV_HomePage::refreshAndShow()
{
    updateRecentProjects();
    show();
}

// Rebuilds the entries from the stored paths and selects the first. The old entry widgets are
// deleted on the spot, so this must not be called directly from one of their signals.
void OV_HomePage::updateRecentProjects()
{
    // takeAt only removes the item from the layout; the widget it stands for would stay visible on
    // the page, so both are deleted. The loop ends when takeAt returns null for an empty layout.
    while (QLayoutItem* item = m_recentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The pointers in it were just deleted with their items, so it is emptied before anything can
    // read them.
    m_recentProjectWidgets.clear();

    // An absent key gives an empty list, and a value stored as one plain string becomes a list of
    // one.
    const QStringList paths =
        OV2::currentSettings().store().value(QString::fromLatin1(recentProjectsKey)).toStringList();
    // path refers into this local list, which is gone when the function returns; the double-click
    // lambda therefore captures a copy.
    for (const QString& path : paths) {
        // Counts entries made, not paths read: with six stored paths of which the second and third
        // are missing, the first, fourth, fifth and sixth are shown.
        if (int(m_recentProjectWidgets.size()) >= recentShown)
            break;
        const QFileInfo info(path);
        // Skipped for display only. The stored list is not changed, so a project on a drive that
        // is offline now shows up again later.
        if (!info.exists())
            continue;
        auto* entry = new OV_WidgetRecentFile(m_tabRecent);
        entry->setFileInfo(info);
        m_recentLayout->addWidget(entry);
        m_recentProjectWidgets.push_back(entry);
        // Both end with the entry, which the next refresh deletes.
        connect(entry, &OV_WidgetRecentFile::doubleClickEvent, entry, [this, path] { openProject(path); });
        // Passes the entry itself, since selection is a state of the widget and not of a path.
        connect(entry, &OV_WidgetRecentFile::releaseEvent, entry, [this, entry] { selectRecentProject(*entry); });
    }

    // With no entries the Recent page would be blank and its Open button without a target. The tab
    // is hidden, and the bar with it, as a single remaining tab offers no choice.
    if (m_recentProjectWidgets.empty()) {
        m_tabs->setTabVisible(0, false);
        m_tabs->tabBar()->hide();
        return;
    }
    // Undoes the hiding that an earlier refresh with no entries may have left behind.
    m_tabs->setTabVisible(0, true);
    // Gives the Open button a target from the start. front() needs a non-empty list, which the
    // return above ensures.
    m_recentProjectWidgets.front()->setSelected(true);
    m_tabs->tabBar()->show();
}

// Like the three slots after it, this only names the page and leaves finding the address to
// openConfiguredWebLink. Unlike the project slots, none of them closes the dialog.
void OV_HomePage::openLinkUserManual() { OV2::openConfiguredWebLink(OV2::WebLink::UserManual); }

void OV_HomePage::openLinkFacebookEN() { OV2::openConfiguredWebLink(OV2::WebLink::FacebookEN); }

void OV_HomePage::openLinkFacebookFR() { OV2::openConfiguredWebLink(OV2::WebLink::FacebookFR); }

void OV_HomePage::openLinkForum() { OV2::openConfiguredWebLink(OV2::WebLink::Forum); }

// Clears every entry before marking one, so that at most one is selected, even if the clicked
// entry already was. openSelectedProject depends on this, as it takes the first selected entry it
// meets.
void OV_HomePage::selectRecentProject(OV_WidgetRecentFile& recentProjectWidget)
{
    for (OV_WidgetRecentFile* entry : m_recentProjectWidgets)
        entry->setSelected(false);
    recentProjectWidget.setSelected(true);
}

// Takes the path by value: the entry or the connection it came from disappears if a refresh
// rebuilds the list while the project is being opened, but the copy lasts until the call is done.
void OV_HomePage::openProject(QString path)
{
    // Closed before the command runs, so that this window is out of the way of any question the
    // command asks.
    close();
    // The current project may hold unsaved work: the Open Recent question
    // comes first.
    if (m_projects)
        m_projects->openRecentProject(path);
}

// Does nothing, and leaves the dialog open, when no entry is selected.
void OV_HomePage::openSelectedProject()
{
    for (OV_WidgetRecentFile* entry : m_recentProjectWidgets) {
        if (entry->isSelected()) {
            openProject(entry->filePath());
            // Leaves the loop at once: opening a project may lead to a refresh, which would delete
            // the entries being walked through.
            return;
        }
    }
}

void OV_HomePage::openExistingProject()
{
    // Closes first, in the same order as openProject; the dialog does not come back by itself if
    // the user then cancels the choice of a file.
    close();
    if (m_projects)
        m_projects->openExistingProject();
}

void OV_HomePage::newProject()
{
    close();
    if (m_projects)
        m_projects->newProject(true);
}

// Runs on each toggle, so the setting does not depend on how the dialog is closed later.
void OV_HomePage::onShowAtStartupChanged(bool shouldShow)
{
    OV2::currentSettings().store().setValue(QString::fromLatin1(showAtStartupKey), shouldShow);
}

void OV_HomePage::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same way out as the project slots, close(), instead of the reject() of
    // QDialog. Other keys go on to the base class, which among other things lets Enter press the
    // default button.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
