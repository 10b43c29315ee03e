/*
 * Shows the sources as a grid of tiles and gives a playlist its own page, with a settings and
 * attach header above the members' tiles and a transport footer below. The panel keeps the pages
 * in a map by media id beside the sources grid in one stacked widget, and the null or non-null id
 * of the opened playlist decides which header tab shows. Tiles and pages report by signals; the
 * panel answers by switching pages, placing settings panels or passing requests on to its owner.
 * Attaching goes through a handler whose callback looks the tile or page up again by id. A
 * playlist's page must exist before its members' tiles are added, or they land on the sources
 * page.
 */
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"

#include "app/Interface/ov_mediapanel/ov_mediainfo.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/widgeticons.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/media/addsourcemenu.h"
#include "app/media/mediacontroller.h"
#include "app/learnableregistry.h"
#include "app/media/sourcekind.h"
#include "app/sequences/netsynchronizer.h"
#include "app/sequences/sequencemanager.h"
#include "src/interface/learnablecontrols.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The tile grid in a scroll area that scrolls it up and down: however many
// tiles, the panel keeps its size and its header.
QWidget* makeGrid(QWidget* parent, OV2::SourcesBin& bin)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->verticalScrollBar()->setObjectName(QStringLiteral("sourcesScrollbar"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setLineWidth(0);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar stays on even with few tiles, so the viewport keeps one width; widthForColumns
    // counts the bar in every width it works out.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    scroll->setWidgetResizable(true);
    auto* grid = new QWidget(scroll);
    grid->setObjectName(QStringLiteral("sourcesGrid"));
    // Tiles are added at the end: as the grid grows, only the new part
    // paints. Painting again what the window just showed makes it wait on
    // the display server (a shared-memory picture is not redrawn before the
    // server has read it), which the grid would do for every tile.
    grid->setAttribute(Qt::WA_StaticContents);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // The grid's minimum size follows its tiles, so with a resizable scroll area too many rows
    // make it scroll instead of squeezing the tiles.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The bin receives the layout here; dropIndexAt, emptyCellAt, widthForColumns and clear read
    // the same one back through gridLayout().
    bin.setGridLayout(layout);
    scroll->setWidget(grid);
    // The panel's own background shows through, as without the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, because a scroll area turns automatic background filling on
    // for the widget it receives.
    grid->setAutoFillBackground(false);
    return scroll;
}

// The look of the panel and of its playlist pages: dark grey behind the
// tiles, a light bold header, thin dark scroll bars. The scroll bars go by
// the panel's name: their own is given after the style first reached them.
const char* const panelStyle =
    "#sourcesBinPanel { background-color: #343434; }"
    "QScrollArea#scrollArea, QScrollArea#scrollArea > QWidget, #sourcesGrid { background: transparent; }"
    "QLabel#label_sourcesPanel, QLabel#label_playlistName"
    " { font-size: 12px; font-weight: bold; color: #dddddd; background: transparent; }"
    "QPushButton#pb_returnToSources { image: url(:/icones/arrows/arrow_return_lightgray_32x32.png);"
    " color: #d8d8d8; padding: 2px; border: 1px solid #1e1e1e; border-radius: 4px; background:"
    " qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 rgba(30, 30, 30, 1), stop:1 rgba(51, 51, 51, 1)); }"
    "QPushButton#pb_returnToSources:hover, QPushButton#pb_returnToSources:pressed"
    " { image: url(:/icones/arrows/arrow_return_darkgray_32x32.png); color: #232323; background:"
    " qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 #B3901A stop:1 #ffb11b); }"
    "#widget_playlistHeader QLabel { color: #cccccc; background: transparent; }"
    "QWidget#widget_playlistHeader { background-color: #303030; border: 2px solid #202020; border-radius: 3px; }"
    "QWidget#widget_playlistFooter { background-color: #404040; border: 2px solid #202020;"
    " border-bottom-left-radius: 3px; border-bottom-right-radius: 3px; }"
    "QPushButton#pb_settings { image: url(:/icones/audio/settings-32x32.png); padding: 2px;"
    " border: 1px solid #111111; border-radius: 4px; background: qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0,"
    " stop:0 rgba(30, 30, 30, 1), stop:1 rgba(51, 51, 51, 1)); }"
    "QPushButton#pb_settings:hover, QPushButton#pb_settings:checked, QPushButton#pb_settings:pressed"
    " { image: url(:/icones/audio/settings-off-32x32.png); border-right: 1px inset #1e1e1e;"
    " border-bottom: 1px inset #1e1e1e;"
    " background: qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 #B3901A, stop:1 #ffb11b); }"
    "QPushButton#pb_attachSource { border: none; background: transparent; }"
    "#widget_playlistFooter QPushButton { border: 1px solid #1e1e1e; border-radius: 3px; background:"
    " qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 rgba(30, 30, 30, 1), stop:1 rgba(51, 51, 51, 1)); }"
    "#widget_playlistFooter QPushButton:hover:!pressed"
    " { background: qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 #B3901A, stop:1 #ffb11b); }"
    "#widget_playlistFooter QPushButton:pressed"
    " { background: qlineargradient(spread:pad, x1:0 y1:0, x2:0 y2:1, stop:0 #B3901A, stop:1 #ffb11b); }"
    "QPushButton#moins_timer { border: none; background: transparent; color: #ffb11b; }"
    "QPushButton#pb_next { image: url(:/icones/playback/next_lightgray_32x32_v1.png); }"
    "QPushButton#pb_next:disabled { image: url(:/icones/playback/next_lightgray_50p_32x32.png); }"
    "QPushButton#pb_next:hover, QPushButton#pb_next:pressed"
    " { image: url(:/icones/playback/next_darkgray_32x32_v1.png); }"
    "QPushButton#pb_previous { image: url(:/icones/playback/previous_lightgray_32x32_v1.png); }"
    "QPushButton#pb_previous:disabled { image: url(:/icones/playback/previous_lightgray_50p_32x32.png); }"
    "QPushButton#pb_previous:hover, QPushButton#pb_previous:pressed"
    " { image: url(:/icones/playback/previous_darkgray_32x32_v1.png); }"
    "QPushButton#pb_rewind { image: url(:/icones/playback/rewind_lightgray_32x32_v1.png); }"
    "QPushButton#pb_rewind:disabled { image: url(:/icones/playback/rewind_lightgray_50p_32x32.png); }"
    "QPushButton#pb_rewind:hover, QPushButton#pb_rewind:pressed"
    " { image: url(:/icones/playback/rewind_darkgray_32x32_v1.png); }"
    "QTimeEdit { background: transparent; border: none; font-weight: bold; }"
    "QTimeEdit#timer_totalDuration { color: #dddddd; }"
    "QTimeEdit#timer_playlist { color: #ffb11b; }"
    "#sourcesBinPanel QScrollBar:vertical { border: none; width: 6px; background-color: transparent; }"
    "#sourcesBinPanel QScrollBar::handle:vertical { background: #444444; border-radius: 3px; margin: 0px; }"
    "#sourcesBinPanel QScrollBar::add-line:vertical, #sourcesBinPanel QScrollBar::sub-line:vertical"
    " { border: none; height: 0px; background: none; }"
    "#sourcesBinPanel QScrollBar::add-page:vertical, #sourcesBinPanel QScrollBar::sub-page:vertical"
    " { background: none; }";

// The button borrows the menu without owning it: the caller parents the menu to its own widget.
// The style sheet removes the arrow that a tool button with a menu would draw over the plus sign,
// and InstantPopup makes a single press open the menu.
QToolButton* makeAddButton(QWidget* parent, AddSourceMenu* menu)
{
    OV2::initWidgetIcons();
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("pb_addSources"));
    QIcon plus;
    plus.addFile(QStringLiteral(":/icones/cross/cross_ffb11b_32x32.png"), QSize(), QIcon::Normal, QIcon::Off);
    plus.addFile(QStringLiteral(":/icones/cross/cross_yellow_disabled_32x32.png"), QSize(), QIcon::Disabled, QIcon::Off);
    button->setIcon(plus);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(20, 20);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton::menu-indicator { image: none; width: 0px; }"));
    button->setToolTip(QStringLiteral("Add a source"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}

// Kinds without a driver on this system are shown but cannot be chosen.
void disableUnavailableKinds(AddSourceMenu* menu)
{
    // Entries are recognised by their displayed text, so these strings must stay equal to the ones
    // AddSourceMenu gives its actions; a renamed entry would match nothing here and remain
    // selectable.
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Spout Stream") || action->text() == QLatin1String("NDI Stream")
            || action->text() == QLatin1String("DeckLink Input")) {
            action->setEnabled(false);
            action->setToolTip(QStringLiteral("Not available on this system"));
        }
}

// What the panel's tiles ask of it: the selected players their attach
// buttons use, and the page switches they follow.
SourceTilePanel tilePanelOf(OV_SourcesBinPanel& bins)
{
    // The two functions hold the panel by reference, which works because the tiles are children of
    // its grid or of one of its pages. The playlistDisplayed flag is only a snapshot taken as the
    // tile is made; later switches reach the tile through the panel's playlistDisplayModeChanged
    // signal.
    SourceTilePanel panel;
    panel.pages = &bins;
    panel.playlistDisplayed = bins.isPlaylistDisplayed();
    panel.attach = [&bins](OV2::MediaID id, bool attach) { bins.attachSource(id, attach); };
    panel.currentGroupPlayers = [&bins] { return bins.selectedPlayersOfCurrentGroup(); };
    return panel;
}
} // namespace

// The playlist must not be null here, since its id and notifier are read at once. The id is kept
// apart from the playlist pointer, so the add requests can name their playlist without it, while
// the methods that use the playlist later test the pointer first. The order of the body matters:
// the transport buttons have to exist before they can be locked, and named children before
// connectSlotsByName runs.
OV_PlaylistBin::OV_PlaylistBin(OV_SourcePlaylist* playlist, QWidget* parent)
    : QWidget(parent), m_id(playlist->mediaId()), m_playlist(playlist)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    // The bin's own margins frame the page: four columns fit as on the
    // sources page.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Unlike the panel's menu, this one is made with false, and the page connects nothing to
    // addPlaylistTriggered.
    m_menu = new AddSourceMenu(this, false);
    disableUnavailableKinds(m_menu);
    auto* headerWidget = new QWidget(this);
    headerWidget->setObjectName(QStringLiteral("widget_playlistHeader"));
    headerWidget->setMinimumSize(245, 32);
    headerWidget->setMaximumHeight(32);
    auto* header = new QHBoxLayout(headerWidget);
    header->setSpacing(5);
    header->setContentsMargins(8, 0, 9, 0);
    // The playlist's own settings panel and its attach button, before the
    // total; the add menu last.
    OV2::initSourceIcons();
    m_settingsButton = new QPushButton(headerWidget);
    m_settingsButton->setObjectName(QStringLiteral("pb_settings"));
    m_settingsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_settingsButton->setFixedSize(18, 18);
    m_settingsButton->setFocusPolicy(Qt::NoFocus);
    m_settingsButton->setCheckable(true);
    m_settingsButton->setToolTip(QStringLiteral("Playlist Settings"));
    header->addWidget(m_settingsButton);
    m_attachButton = new QPushButton(headerWidget);
    m_attachButton->setObjectName(QStringLiteral("pb_attachSource"));
    m_attachButton->setFixedSize(18, 18);
    m_attachButton->setFocusPolicy(Qt::NoFocus);
    m_attachButton->setCheckable(true);
    m_attachButton->setToolTip(QStringLiteral("Attach source to selected player(s)"));
    QIcon target;
    // The same two pictures serve the three modes, so hovering or selecting does not change the
    // target; only the checked state does.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
        target.addFile(QStringLiteral(":/icones/targets/targetbutton_off_36x36.png"), QSize(), mode, QIcon::Off);
        target.addFile(QStringLiteral(":/icones/targets/targetbutton_on_36x36.png"), QSize(), mode, QIcon::On);
    }
    // Disabled (no player selected): no target at all.
    QPixmap blank(36, 36);
    // Both the checked and unchecked states need this blank picture: with none given for the
    // disabled mode, QIcon would make a greyed target out of the normal one.
    blank.fill(Qt::transparent);
    target.addPixmap(blank, QIcon::Disabled, QIcon::Off);
    target.addPixmap(blank, QIcon::Disabled, QIcon::On);
    m_attachButton->setIcon(target);
    m_attachButton->setIconSize(QSize(18, 18));
    header->addWidget(m_attachButton);
    // Two stretches are put in on purpose: the total's label and time are inserted between them
    // further down, which centres the pair between the attach button and the add button.
    header->addStretch(1);
    header->addStretch(1);
    header->addWidget(makeAddButton(headerWidget, m_menu));
    // The footer: the playing member's time, then the transport buttons.
    auto* footerWidget = new QWidget(this);
    footerWidget->setObjectName(QStringLiteral("widget_playlistFooter"));
    footerWidget->setMinimumSize(245, 32);
    footerWidget->setMaximumHeight(32);
    auto* footer = new QHBoxLayout(footerWidget);
    footer->setSpacing(5);
    footer->setContentsMargins(8, 0, 9, 0);
    auto* clickable = new OV_ClickableTimeEdit(footerWidget);
    clickable->setObjectName(QStringLiteral("clickableTimeEdit"));
    clickable->setFixedWidth(95);
    clickable->setStyleSheet(QStringLiteral("background-color: transparent;"));
    auto* timeRow = new QHBoxLayout(clickable);
    timeRow->setSpacing(0);
    timeRow->setContentsMargins(0, 0, 0, 0);
    m_minus = new QPushButton(QStringLiteral("-"), clickable);
    m_minus->setObjectName(QStringLiteral("moins_timer"));
    m_minus->setMaximumSize(20, 20);
    m_minus->setStyleSheet(QStringLiteral("border:none;\nbackground-color: transparent;\n"));
    // A press on the sign switches the mode like one on the time.
    m_minus->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_minus->hide();
    timeRow->addWidget(m_minus);
    m_currentTime = new QTimeEdit(clickable);
    m_currentTime->setObjectName(QStringLiteral("timer_playlist"));
    m_currentTime->setEnabled(false);
    m_currentTime->setFrame(false);
    m_currentTime->setReadOnly(true);
    m_currentTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_currentTime->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_currentTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_currentTime->setTime(QTime(0, 0));
    m_currentTime->setToolTip(QStringLiteral("Current media timer: time remaining/elapsed (click to switch)"));
    timeRow->addWidget(m_currentTime);
    footer->addWidget(clickable);
    footer->addStretch(1);
    // A click flips between elapsed and remaining time, and the minus sign shows for the remaining
    // time only. The timer's slot is called directly so that the display changes at once instead
    // of on the next tick.
    connect(clickable, &OV_ClickableTimeEdit::clicked, this, [this] {
        m_showRemainingTime = !m_showRemainingTime;
        m_minus->setVisible(m_showRemainingTime);
        onCurrentDurationTimerTimeout();
    });
    // Read while the page is shown only.
    m_currentTimeTimer = new QTimer(this);
    // The interval is 50 ms while the display counts whole seconds, so a new second appears soon
    // after it begins. The timer is not started here: showEvent starts it and hideEvent stops it.
    m_currentTimeTimer->setInterval(50);
    connect(m_currentTimeTimer, &QTimer::timeout, this, &OV_PlaylistBin::onCurrentDurationTimerTimeout);
    // The transport buttons, each a learnable trigger under the playlist's
    // name.
    struct Transport
    {
        // The name becomes the object name, by which connectSlotsByName finds slots such as
        // on_pb_next_clicked, so renaming one side alone cuts the button off. The action is the
        // last part of the learnable command.
        const char* name;
        const char* text;
        const char* action;
    };
    static const Transport transport[] = {{"pb_rewind", "Rewind", "Rewind Playlist"},
                                          {"pb_previous", "Previous", "Previous Media"},
                                          {"pb_next", "Next", "Next Media"}};
    // The table's order is also the order on screen: rewind, previous, next.
    for (const Transport& t : transport) {
        auto* b = new OV2::LearnablePushButton(this);
        b->setAccessibleName(QLatin1String(t.text));
        b->setObjectName(QLatin1String(t.name));
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        footer->addWidget(b);
        const QString command = transportCommand(QLatin1String(t.action));
        b->setToolTip(command);
        OV2::learnableRegistry().registerButton(b, command, false);
        // The action is stored next to its button so that onPlaylistNameChanged can rebuild the
        // command when the playlist is renamed.
        m_transport.push_back({b, QLatin1String(t.action)});
    }
    auto* total = new QLabel(QStringLiteral("Total:"), headerWidget);
    total->setObjectName(QStringLiteral("label_currentMedia"));
    // Position 3 lies between the two stretches: the header holds settings (0), attach (1),
    // stretch (2), stretch (3) and the add button (4). Once the label is at 3, the duration goes
    // in at 4, just before the second stretch. Adding a widget earlier in the header means
    // shifting both numbers.
    header->insertWidget(3, total);
    m_totalDuration = new OV_DurationTimeEdit(headerWidget);
    m_totalDuration->setObjectName(QStringLiteral("timer_totalDuration"));
    m_totalDuration->setToolTip(QStringLiteral("Total playlist duration"));
    m_totalDuration->setAlignment(Qt::AlignCenter);
    m_totalDuration->setFrame(false);
    QFont bold = m_totalDuration->font();
    bold.setPointSize(9);
    bold.setWeight(QFont::Bold);
    m_totalDuration->setFont(bold);
    header->insertWidget(4, m_totalDuration);
    layout->addWidget(headerWidget);
    // This call also gives the page's bin its grid layout, so it must run before a tile is added
    // or arranged.
    m_gridWidget = makeGrid(this, bin());
    layout->addWidget(m_gridWidget, 1);
    layout->addWidget(footerWidget);
    // The tiles follow the members' order, whoever moved them.
    connect(playlist->notifier(), &OV_SourceNotifier::membersChanged, this, &OV_PlaylistBin::resetPreviews);
    connect(playlist->notifier(), &OV_SourceNotifier::membersChanged, this, &OV_PlaylistBin::updateTotalDuration);
    updateTotalDuration();
    connect(playlist, &OV_Source::nameChanged, this, &OV_PlaylistBin::onPlaylistNameChanged);
    // While computers play in step, the playlist steps only with the others.
    if (OV2::NetSynchronizer::exists()) {
        connect(OV2::NetSynchronizer::instance(), &OV2::NetSynchronizer::synchronizationToggled, this,
                &OV_PlaylistBin::onNetSynchronizationToggled);
        // The signal reports later changes only, so the present state is read once here; without
        // that, a page made while synchronisation is on would start with usable transport buttons.
        setTransportLocked(OV2::NetSynchronizer::instance()->isEnabled());
    }
    // The two file-based kinds first ask the user for files on this page; the other kinds are
    // passed on at once. Each request carries the playlist's id, so the receiver knows which
    // playlist the new source belongs to.
    connect(m_menu, &AddSourceMenu::addVideoGifImageTriggered, this, &OV_PlaylistBin::addVideoGifImage);
    connect(m_menu, &AddSourceMenu::addShaderTriggered, this, &OV_PlaylistBin::addShader);
    connect(m_menu, &AddSourceMenu::addLiveCamTriggered, this, [this] { emit addCameraRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addDeckLinkTriggered, this, [this] { emit addDeckLinkRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addNDITriggered, this, [this] { emit addNDIRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addSpoutSyphonTriggered, this, [this] { emit addSpoutSyphonRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addTextTriggered, this, [this] { emit addTextRequested(m_id); });

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("playlistContextMenu"));
    m_contextMenu->setStyleSheet(OV2::menuStyleSheet());
    m_deleteCellAction =
        m_contextMenu->addAction(QStringLiteral("Delete Cell"), this, &OV_PlaylistBin::deleteSelectedCells);
    m_contextMenu->addSeparator();
    m_openSettingsAction =
        m_contextMenu->addAction(QStringLiteral("Open settings"), this, &OV_PlaylistBin::openSelectedMediaSettings);
    // pb_settings, pb_attachSource and the transport buttons.
    QMetaObject::connectSlotsByName(this);
}

// Completes the wiring of a tile that OV_SourcesBinPanel::addSourcePreview has just made.
// Selection and playlist opening are already connected there, so connecting them again here would
// run them twice. What is added is what only a page needs: a total that follows the members'
// durations and cues, and the page's own context menu.
void OV_PlaylistBin::addMemberPreview(OV_SourcePreview* tile)
{
    OV_Source* member = tile->source();
    connect(member, &OV_Source::soonDeleted, this, &OV_PlaylistBin::onSourceDeleted);
    // The signal has two overloads, one with an int and one with beats. Both are connected, since
    // either kind of change alters the total.
    connect(member, QOverload<int>::of(&OV_Source::durationChanged), this, &OV_PlaylistBin::updateTotalDuration);
    connect(member, QOverload<OV2::Beats>::of(&OV_Source::durationChanged), this,
            &OV_PlaylistBin::updateTotalDuration);
    // A video's part is the stretch between its cues.
    connect(member, &OV_Source::startPositionChanged, this, &OV_PlaylistBin::updateTotalDuration);
    connect(member, &OV_Source::endPositionChanged, this, &OV_PlaylistBin::updateTotalDuration);
    connect(tile, &OV_SourcePreview::askOpenSettings, this, &OV_PlaylistBin::openSettingsForPreview);
    connect(tile, &OV_SourcePreview::onRightClick, this, &OV_PlaylistBin::openMenuSelectedMedias);
    bin().addPreview(tile);
}

void OV_PlaylistBin::resetPreviews()
{
    // Existing tiles are put in the playlist's order by their ids. It runs on each membersChanged,
    // so a move made elsewhere shows here as well.
    bin().arrange(memberOrder());
}

void OV_PlaylistBin::addVideoGifImage()
{
    // The user's cancelling gives an empty list, and then no request is emitted.
    const QStringList files = OV_SourcesBinPanel::askMediaFiles(this, false);
    if (!files.isEmpty())
        emit addFileBasedSourcesRequested(m_id, files);
}

void OV_PlaylistBin::addShader()
{
    const QStringList files = OV_SourcesBinPanel::askMediaFiles(this, true);
    if (!files.isEmpty())
        emit addFileBasedSourcesRequested(m_id, files);
}

void OV_PlaylistBin::openSettingsForPreview(bool checked, OV_SourcePreview* preview)
{
    // The page places no settings panel itself: the panel that owns it listens to this signal and
    // puts the settings window beside the bin.
    emit askOpenSettingsForPreview(checked, preview);
}

void OV_PlaylistBin::on_pb_settings_toggled(bool checked)
{
    emit askOpenSettings(checked);
}

// A checkable button has already flipped by the time released is emitted. With an attached
// playlist the click unchecks it, setChecked(true) puts it back, and the handler is called with
// false; the button then changes when refreshAttachButton runs. The wanted action is derived from
// m_attached and not from the button, whose state is the click's.
void OV_PlaylistBin::on_pb_attachSource_released()
{
    // The click's own toggle is taken back: the button shows what the
    // players show once they answered.
    const bool attach = !m_attached;
    m_attachButton->setChecked(m_attached);
    if (m_attach)
        m_attach(attach);
}

void OV_PlaylistBin::on_pb_next_clicked()
{
    next();
}

void OV_PlaylistBin::on_pb_previous_clicked()
{
    previous();
}

void OV_PlaylistBin::on_pb_rewind_clicked()
{
    rewind();
}

void OV_PlaylistBin::onPlaylistNameChanged(QString playlistName)
{
    Q_UNUSED(playlistName) // the commands read the playlist's name
    for (const auto& [button, action] : m_transport) {
        // The command contains the playlist's name, so the tooltip and the registered command must
        // change together; otherwise the tooltip would show a command that the button no longer
        // has.
        const QString command = transportCommand(action);
        button->setToolTip(command);
        button->updateCommand(command);
    }
    // The panel listens to this to write the opened playlist's name in its header again.
    emit nameChanged();
}

void OV_PlaylistBin::onSourceDeleted(OV2::MediaID mediaId)
{
    removePreview(mediaId);
    updateTotalDuration();
}

void OV_PlaylistBin::removePreview(OV2::MediaID mediaId)
{
    bin().removePreview(mediaId);
}

void OV_PlaylistBin::onNetSynchronizationToggled(bool toggled)
{
    setTransportLocked(toggled);
}

// Must run just before the menu pops up, since it fits the entries to the selection of that
// moment. With one video selected it offers "Delete Cell" and "Open settings"; with three members
// it offers "Delete Cells" alone. An empty cell can be deleted but has no settings to open.
void OV_PlaylistBin::prepareContextMenu()
{
    const std::list<OV2::MediaID>& selection = bin().selection();
    m_deleteCellAction->setVisible(true);
    m_deleteCellAction->setText(QStringLiteral("Delete Cell%1").arg(selection.size() > 1 ? QStringLiteral("s") : QString()));
    OV_SourcePreview* tile = selection.size() == 1 ? bin().preview(selection.front()) : nullptr;
    m_openSettingsAction->setVisible(tile && tile->source()->kind() != OV2::SourceKind::None);
}

// One connected player is enough: with three players selected and the playlist on one of them, the
// button shows checked and a click takes the playlist off. The caller passes all the selected
// players, whereas the tiles look only at those of the current group. An empty list disables the
// button and leaves it unchecked.
void OV_PlaylistBin::refreshAttachButton(const std::vector<OV2::ConnectedPlayer>& selectedPlayers)
{
    m_attached = false;
    if (m_playlist)
        for (const OV2::ConnectedPlayer& player : selectedPlayers)
            m_attached = m_attached || m_playlist->isConnectedTo(player);
    // Nothing to attach to without a selected player.
    m_attachButton->setEnabled(!selectedPlayers.empty());
    // Setting the state from code must not look like a click, so the button's signals are held
    // back until the end of the method.
    const QSignalBlocker quiet(m_attachButton);
    m_attachButton->setChecked(!selectedPlayers.empty() && m_attached);
    m_attachButton->update();
}

void OV_PlaylistBin::openMenuSelectedMedias()
{
    // A right click on a tile outside the selection selects that tile before it asks for the menu,
    // so this test stops only clicks beside the tiles with nothing selected.
    if (bin().selection().empty())
        return;
    prepareContextMenu();
    m_contextMenu->popup(QCursor::pos());
}

void OV_PlaylistBin::deleteSelectedCells()
{
    // This has to be a copy: clearSelection empties the bin's own list, and a reference would then
    // emit no ids at all.
    const std::list<OV2::MediaID> selection = bin().selection();
    bin().clearSelection();
    emit deleteSourcesRequested(selection);
}

void OV_PlaylistBin::openSelectedMediaSettings()
{
    // Only the first selected tile is used, which fits the menu, where this entry shows for a
    // single selection. The preview may be null; openSettingsPanelFromSource returns early in that
    // case.
    if (!bin().selection().empty())
        emit askOpenSettingsForPreview(true, bin().preview(bin().selection().front()));
}

void OV_PlaylistBin::mousePressEvent(QMouseEvent* event)
{
    // Outside the tiles: the right button opens the menu, the others
    // deselect every cell.
    if (event->button() == Qt::RightButton)
        openMenuSelectedMedias();
    else
        bin().clearSelection();
    // The base class ignores the event, so it climbs on to the panel, which handles it too. A left
    // press beside the tiles therefore also clears the selection of the sources page, and
    // openMenuSelectedSources has to check which page shows so that a right press does not open a
    // second menu.
    QWidget::mousePressEvent(event);
}

// A video counts the stretch between its cues and the other kinds their set duration; an empty
// cell counts nothing. A video cued from 2000 to 7000, a picture of 10000 and an empty cell give
// 5000 + 10000 = 15000. Cues in the wrong order count as 0 and do not shorten the total. Without a
// playlist the result is 0.
qint64 OV_PlaylistBin::totalDurationMs() const
{
    qint64 total = 0;
    if (m_playlist)
        for (const OV_Source* member : m_playlist->members()) {
            const OV_Source::Settings& s = member->settings();
            if (member->kind() == OV2::SourceKind::Video)
                total += std::max(0, s.endPosition - s.startPosition);
            else if (member->kind() != OV2::SourceKind::None)
                total += s.duration;
        }
    return total;
}

void OV_PlaylistBin::updateTotalDuration()
{
    m_totalDuration->setDurationMs(totalDurationMs());
}

void OV_PlaylistBin::onCurrentDurationTimerTimeout()
{
    if (!isVisible())
        qDebug() << "Panel should be visible (otherwise update is useless";
    if (!m_playlist)
        return;
    // Elapsed or remaining time of the member being played, according to the mode that the last
    // click on the time chose.
    const qint64 ms = m_showRemainingTime ? m_playlist->currentMemberRemaining() : m_playlist->currentMemberPosition();
    // The time is laid on midnight to be shown as a clock: 83000 ms reads 00:01:23. Negative
    // values are raised to 0, as going back from midnight would show a time late in the day.
    m_currentTime->setTime(QTime(0, 0).addMSecs(int(std::max<qint64>(0, ms))));
    // A member learns its media's own duration silently once the media is
    // loaded: the total catches up on the next tick.
    if (totalDurationMs() != m_totalDuration->durationMs())
        updateTotalDuration();
}

void OV_PlaylistBin::showEvent(QShowEvent* event)
{
    // No tick ran while the page was hidden, so the total is worked out again before the timer
    // restarts.
    updateTotalDuration();
    m_currentTimeTimer->start();
    QWidget::showEvent(event);
}

void OV_PlaylistBin::hideEvent(QHideEvent* event)
{
    m_currentTimeTimer->stop();
    QWidget::hideEvent(event);
}

// Runs once on construction and then at each synchronisation switch. The learnables of a button
// are switched along with the button itself, so the lock is not limited to the mouse. The member
// list can hold null entries, hence the test in the loop.
void OV_PlaylistBin::setTransportLocked(bool locked)
{
    for (const auto& transport : m_transport) {
        OV2::LearnablePushButton* b = transport.first;
        for (OV2::LearnableBase* learnable : b->learnableSet().members)
            if (learnable)
                learnable->setLearnEnabled(!locked);
        b->setEnabled(!locked);
    }
}

// For a playlist named Intro, the action "Next Media" gives "Source / Intro / Next Media". Without
// a playlist, or with an empty name, the middle part is dropped and the command is "Source / Next
// Media", with no doubled separator.
QString OV_PlaylistBin::transportCommand(const QString& action) const
{
    const QString name = m_playlist ? m_playlist->name() : QString();
    return name.isEmpty() ? QStringLiteral("Source / ") + action
                          : QStringLiteral("Source / %1 / %2").arg(name, action);
}

void OV_PlaylistBin::next()
{
    if (m_playlist)
        m_playlist->playNext();
}

void OV_PlaylistBin::previous()
{
    if (m_playlist)
        m_playlist->playPrevious();
}

void OV_PlaylistBin::rewind()
{
    if (m_playlist)
        m_playlist->rewindMembers();
}

// Works out a drop on a plain list of ids, changing order in place, and returns the moves that
// bring the playlist to the same result. With A B C D, dragging A to index 3 means before D: the
// list becomes B C A D and the move is A to 2. Dragging C and D to index 0 gives C D A B, with the
// moves C to 0 and D to 1. Several dragged ids land side by side in the order in which they are
// listed, not in their former order on screen.
std::vector<OV_PlaylistBin::MemberMove> OV_PlaylistBin::finishDrag(std::vector<OV2::MediaID>& order,
                                                                   const std::vector<OV2::MediaID>& dragged,
                                                                   int dropIndex)
{
    std::vector<MemberMove> moves;
    // A negative index means there is no drop place, so nothing moves; an index past the end is
    // lowered to the end.
    if (dropIndex < 0)
        return moves;
    dropIndex = std::min(dropIndex, int(order.size()));
    for (const OV2::MediaID id : dragged) {
        const auto at = std::find(order.begin(), order.end(), id);
        // An id that is not in this list is passed over without advancing the drop place, so it
        // leaves no gap.
        if (at == order.end())
            continue;
        const int i = int(at - order.begin());
        const int p = dropIndex;
        if (i != p) {
            // The entry the tile goes before; the end past the last one.
            const bool atEnd = p >= int(order.size());
            // The neighbour is remembered by id because indexes after the removed entry shift by
            // one. Dropping at the end has no neighbour, so it is handled apart.
            const OV2::MediaID before = atEnd ? OV2::MediaID() : order[std::size_t(p)];
            // Taking out an entry that stood before the drop place moves that place one to the
            // left: from 0 to a drop at 3, the tile ends at 2.
            if (i < p)
                dropIndex = p - 1;
            order.erase(order.begin() + i);
            // Looked up after the erase on purpose, since erasing invalidates the iterators from
            // that point on, the end included.
            const auto target = atEnd ? order.end() : std::find(order.begin(), order.end(), before);
            order.insert(target, id);
            // An entry with a null id is still moved in the list, to keep the later indexes right,
            // but no move is reported for it.
            if (!id.isNull())
                moves.push_back(MemberMove{id, dropIndex});
        }
        // The next dragged tile goes right after this one. This also holds when the tile already
        // stood at the drop place and did not move.
        ++dropIndex;
    }
    return moves;
}

std::vector<OV2::MediaID> OV_PlaylistBin::memberOrder() const
{
    std::vector<OV2::MediaID> order;
    if (m_playlist)
        for (const OV_Source* member : m_playlist->members())
            order.push_back(member->mediaId());
    return order;
}

// The new order is first worked out on a copy, then replayed on the playlist one move at a time.
// Each position is the member's index right after that move, with the earlier moves already made,
// so the moves must be applied in the order returned.
void OV_PlaylistBin::dropSelectionAt(int dropIndex)
{
    if (!m_playlist)
        return;
    std::vector<OV2::MediaID> order = memberOrder();
    const std::vector<OV2::MediaID> dragged(bin().selection().begin(), bin().selection().end());
    for (const MemberMove& move : finishDrag(order, dragged, dropIndex))
        m_playlist->moveMember(move.id, move.position);
    // The tiles are arranged from the playlist's own order, read afresh, so they show what the
    // playlist holds after the moves and not what was computed here.
    bin().arrange(memberOrder());
}

// Relies on the layout holding its items in tile order, row by row. A tile with its left edge at
// 10 is 72 wide, so its middle is at 45: a point at 40 gives that tile's index, one at 60 the
// next. Right of the last tile in a row, the first tile of the row below answers, as the point is
// above it. An empty grid gives 0.
int OV_PlaylistBin::dropIndexAt(const QPoint& position) const
{
    // Before the first tile that the point is above (its row comes later)
    // or left of the middle of (in its row); past the last one, the end.
    // The tiles' own places, since the grid's cells are sized only once
    // it is laid out.
    const QGridLayout* grid = bin().gridLayout();
    const int count = grid ? grid->count() : 0;
    for (int i = 0; i < count; ++i) {
        const QWidget* tile = grid->itemAt(i)->widget();
        if (!tile)
            continue;
        // The tile's place is mapped into the page's coordinates, the ones in which the drag
        // events give their position, so a scrolled grid needs no correction.
        const QRect r(tile->mapTo(this, QPoint(0, 0)), tile->size());
        if (position.y() < r.top() || (position.y() <= r.bottom() && position.x() < r.center().x()))
            return i;
    }
    return count;
}

// The point must be inside the cell. In the gaps between tiles this returns null, and dropped
// files are then inserted at an index instead of filling a cell.
OV_SourcePreview* OV_PlaylistBin::emptyCellAt(const QPoint& position) const
{
    const QGridLayout* grid = bin().gridLayout();
    for (int i = 0; grid && i < grid->count(); ++i) {
        auto* tile = qobject_cast<OV_SourcePreview*>(grid->itemAt(i)->widget());
        if (tile && tile->source()->kind() == OV2::SourceKind::None
            && QRect(tile->mapTo(this, QPoint(0, 0)), tile->size()).contains(position))
            return tile;
    }
    return nullptr;
}

void OV_PlaylistBin::markFilledCell(OV_SourcePreview* cell)
{
    // Drag moves arrive in quick succession over the same cell, so an unchanged target ends here.
    // Otherwise the old cell is unmarked before the new one is marked, which keeps one cell
    // highlighted at most; null just removes the mark.
    if (m_filledCell == cell)
        return;
    if (m_filledCell)
        m_filledCell->setDropTarget(false);
    m_filledCell = cell;
    if (cell)
        cell->setDropTarget(true);
}

void OV_PlaylistBin::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // The text is the one a tile gives its drag, and it carries no ids: what will move is this
    // page's current selection. That is why an empty selection, or one with a missing media in it,
    // does not count as a tile drag.
    m_tileDrag = mime->hasText() && mime->text() == QLatin1String("sourcePreview") && !bin().selection().empty()
                 && !bin().selectionHasMissing();
    if (m_tileDrag || !OV2::droppedMediaFiles(mime->urls()).isEmpty()) {
        m_dropIndex = dropIndexAt(event->pos());
        // Dragged tiles are placed between others and do not fill cells, so the mark is reserved
        // for dragged files.
        markFilledCell(m_tileDrag ? nullptr : emptyCellAt(event->pos()));
        event->acceptProposedAction();
    }
}

void OV_PlaylistBin::dragMoveEvent(QDragMoveEvent* event)
{
    // Nothing is checked again here, because dragEnterEvent has already accepted the content; only
    // the place and the marked cell follow the pointer.
    m_dropIndex = dropIndexAt(event->pos());
    markFilledCell(m_tileDrag ? nullptr : emptyCellAt(event->pos()));
    event->acceptProposedAction();
}

void OV_PlaylistBin::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A drag taken out of the page is given up: nothing moves.
    m_tileDrag = false;
    m_dropIndex = -1;
    markFilledCell(nullptr);
    QWidget::dragLeaveEvent(event);
}

void OV_PlaylistBin::dropEvent(QDropEvent* event)
{
    const int index = dropIndexAt(event->pos());
    if (m_tileDrag) {
        dropSelectionAt(index);
    } else {
        const QStringList files = OV2::droppedMediaFiles(event->mimeData()->urls());
        // An empty cell under the pointer takes precedence over insertion: the files go to that
        // cell's id and the index is not used. Elsewhere they are handed over with the index to
        // insert them at. If the handler concerned is not set, the drop changes nothing.
        if (OV_SourcePreview* cell = emptyCellAt(event->pos()); cell && !files.isEmpty()) {
            if (m_fillEmptyCell)
                m_fillEmptyCell(cell->source()->mediaId(), files);
        } else if (!files.isEmpty() && m_filesAt) {
            m_filesAt(files, index);
        }
    }
    // A drop is not followed by a leave event, so the drag's state is cleared here as well;
    // otherwise the highlight and the tile flag would outlast the drag.
    m_tileDrag = false;
    m_dropIndex = -1;
    markFilledCell(nullptr);
    event->acceptProposedAction();
}

// Assembles the header with its expand button and two tabs, the stacked pages with the sources
// grid first, and the context menu. The panel starts on the sources page with the playlist tab
// hidden, which showPage later keeps in step with the page shown.
OV_SourcesBinPanel::OV_SourcesBinPanel(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("sourcesBinPanel"));
    // A plain widget draws its style sheet's background only when asked.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    m_menu = new AddSourceMenu(this, true);
    disableUnavailableKinds(m_menu);
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_expandButton = new QPushButton(header);
    m_expandButton->setObjectName(QStringLiteral("pb_expand"));
    m_expandButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_expandButton->setMinimumSize(10, 28);
    m_expandButton->setMaximumSize(10, 39);
    m_expandButton->setFocusPolicy(Qt::NoFocus);
    m_expandButton->setCheckable(true);
    QIcon fold;
    fold.addFile(QStringLiteral(":/icones/arrows/deplier.png"), QSize(), QIcon::Normal, QIcon::Off);
    fold.addFile(QStringLiteral(":/icones/arrows/replier.png"), QSize(), QIcon::Normal, QIcon::On);
    m_expandButton->setIcon(fold);
    m_expandButton->setIconSize(QSize(6, 6));
    // Each later change of the check state, by click or from code, passes through this slot, which
    // sets the width and the columns.
    connect(m_expandButton, &QPushButton::toggled, this, &OV_SourcesBinPanel::on_pb_expand_toggled);
    headerLayout->addWidget(m_expandButton);
    // The header's two tabs: the sources page's title and add button, or
    // the playlist page's way back and the playlist's name.
    m_sourcesTab = new QWidget(header);
    m_sourcesTab->setObjectName(QStringLiteral("widget_sourcesTab"));
    auto* sourcesRow = new QHBoxLayout(m_sourcesTab);
    sourcesRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Sources"), m_sourcesTab);
    title->setObjectName(QStringLiteral("label_sourcesPanel"));
    sourcesRow->addWidget(title);
    sourcesRow->addStretch(1);
    sourcesRow->addWidget(makeAddButton(m_sourcesTab, m_menu));
    headerLayout->addWidget(m_sourcesTab, 1);
    m_playlistTab = new QWidget(header);
    m_playlistTab->setObjectName(QStringLiteral("widget_playlistTab"));
    auto* playlistRow = new QHBoxLayout(m_playlistTab);
    playlistRow->setSpacing(10);
    playlistRow->setContentsMargins(0, 0, 9, 0);
    playlistRow->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* back = new QPushButton(m_playlistTab);
    back->setObjectName(QStringLiteral("pb_returnToSources"));
    back->setMinimumSize(25, 20);
    back->setMaximumSize(25, 16777215);
    back->setFocusPolicy(Qt::NoFocus);
    back->setToolTip(QStringLiteral("Back to the sources"));
    connect(back, &QPushButton::released, this, &OV_SourcesBinPanel::on_pb_returnToSources_released);
    playlistRow->addWidget(back);
    m_playlistName = new QLabel(QStringLiteral("PlaylistName"), m_playlistTab);
    m_playlistName->setObjectName(QStringLiteral("label_playlistName"));
    playlistRow->addWidget(m_playlistName);
    playlistRow->addStretch(1);
    headerLayout->addWidget(m_playlistTab, 1);
    m_playlistTab->hide();
    layout->addWidget(header);
    m_pages = new QStackedWidget(this);
    // This scroll area stands for the sources page throughout the class: several methods compare
    // the current page with it to know whether the sources are showing.
    m_grid = makeGrid(m_pages, bin());
    m_pages->addWidget(m_grid);
    layout->addWidget(m_pages, 1);

    // Picking files needs a step of the panel's own, so these two kinds go to slots; the others
    // are linked signal to signal. Only this menu has its playlist entry connected.
    connect(m_menu, &AddSourceMenu::addVideoGifImageTriggered, this, &OV_SourcesBinPanel::addSourceVideoGifImage);
    connect(m_menu, &AddSourceMenu::addShaderTriggered, this, &OV_SourcesBinPanel::addSourceShader);
    connect(m_menu, &AddSourceMenu::addLiveCamTriggered, this, &OV_SourcesBinPanel::addCameraRequested);
    connect(m_menu, &AddSourceMenu::addDeckLinkTriggered, this, &OV_SourcesBinPanel::addDeckLinkRequested);
    connect(m_menu, &AddSourceMenu::addNDITriggered, this, &OV_SourcesBinPanel::addNDIRequested);
    connect(m_menu, &AddSourceMenu::addSpoutSyphonTriggered, this, &OV_SourcesBinPanel::addSpoutSyphonRequested);
    connect(m_menu, &AddSourceMenu::addTextTriggered, this, &OV_SourcesBinPanel::addTextRequested);
    connect(m_menu, &AddSourceMenu::addPlaylistTriggered, this, &OV_SourcesBinPanel::addPlaylistRequested);

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("sourcesContextMenu"));
    m_contextMenu->setStyleSheet(OV2::menuStyleSheet());
    m_deleteAction = m_contextMenu->addAction(QStringLiteral("Delete"), this, &OV_SourcesBinPanel::deleteSelectedSources);
    m_contextMenu->addSeparator();
    m_createPlaylistAction = m_contextMenu->addAction(QStringLiteral("Create playlist from selection"), this,
                                                      &OV_SourcesBinPanel::createPlaylistFromSelection);
    m_contextMenu->addSeparator();
    m_attachAction = m_contextMenu->addAction(QStringLiteral("Attach source to selected player(s)"), this,
                                              &OV_SourcesBinPanel::onAttachSourceToSelectedPlayer);
    m_contextMenu->addSeparator();
    m_openSettingsAction =
        m_contextMenu->addAction(QStringLiteral("Open settings"), this, &OV_SourcesBinPanel::openSelectedSourceSettings);
    m_openPlaylistAction =
        m_contextMenu->addAction(QStringLiteral("Open playlist"), this, &OV_SourcesBinPanel::openSelectedPlaylist);
    // Set once every child has its name, since a widget's rules are found
    // when the style first reaches it.
    setStyleSheet(QLatin1String(panelStyle));
}

bool OV_SourcesBinPanel::isExpanded() const
{
    // The button's check state is the only record of the mode, so there is no second flag to keep
    // equal to it.
    return m_expandButton->isChecked();
}

int OV_SourcesBinPanel::widthFor(bool expanded) const
{
    // The named width is a lower bound: if eight or four columns of tiles need more with the
    // margins and the scroll bar, the panel takes what they need.
    return expanded ? std::max(expandedWidth, widthForColumns(8)) : std::max(m_foldedWidth, widthForColumns(4));
}

// Adds up what a row of tiles takes across. With tiles 72 wide, a spacing of 4 and grid margins of
// 2 on each side, four columns need 4 * 72 + 3 * 4 + 4 = 304 and eight need 608, to which the
// panel's margins and the scroll bar are added. There is one gap fewer than there are columns.
int OV_SourcesBinPanel::widthForColumns(unsigned columns) const
{
    const QGridLayout* grid = bin().gridLayout();
    const QMargins inGrid = grid->contentsMargins();
    const QMargins inPanel = layout()->contentsMargins();
    // The cast holds because makeGrid made m_grid as a QScrollArea; wrapping the grid in another
    // widget would break it.
    const int bar = static_cast<QScrollArea*>(m_grid)->verticalScrollBar()->sizeHint().width();
    const int n = int(columns);
    return inPanel.left() + inPanel.right() + bar + inGrid.left() + inGrid.right()
           + n * OV_SourcePreview::tileSize.width() + (n - 1) * std::max(0, grid->horizontalSpacing());
}

void OV_SourcesBinPanel::on_pb_expand_toggled(bool checked)
{
    bin().setExpanded(checked);
    setFixedWidth(widthFor(checked));
    bin().refreshPreviews();
    // Pages that are not showing are switched too, so the one opened next already has the right
    // number of columns. A page made later gets the mode in createPlaylistBin.
    for (const auto& [id, page] : m_playlistBins) {
        page->bin().setExpanded(checked);
        page->bin().refreshPreviews();
    }
    emit expandChanged(checked);
}

// Goes through the tiles of the sources page, so a source without a tile there gives null; callers
// must test the result.
OV_Source* OV_SourcesBinPanel::sourceOf(OV2::MediaID id) const
{
    OV_SourcePreview* tile = bin().preview(id);
    return tile ? tile->source() : nullptr;
}

// Two videos selected offer deletion and a new playlist. One playlist offers deletion, attaching
// and opening. A single missing video can be deleted and have its settings opened, but neither
// attached nor put in a playlist. Ids without a tile are left out of the count, so the front
// source is read only once exactly one is known to exist.
void OV_SourcesBinPanel::prepareContextMenu()
{
    const std::list<OV2::MediaID>& selection = bin().selection();
    std::vector<OV_Source*> sources;
    for (const OV2::MediaID id : selection)
        if (OV_Source* s = sourceOf(id))
            sources.push_back(s);
    const auto isPlaylist = [](const OV_Source* s) { return s->kind() == OV2::SourceKind::Playlist; };
    const bool anyPlaylist = std::any_of(sources.begin(), sources.end(), isPlaylist);
    const bool anyMissing = std::any_of(sources.begin(), sources.end(), [](const OV_Source* s) { return s->isMissing(); });
    const bool one = sources.size() == 1;
    m_deleteAction->setVisible(true);
    m_createPlaylistAction->setVisible(!sources.empty() && !anyPlaylist && !anyMissing);
    m_attachAction->setVisible(one && !anyMissing);
    m_openSettingsAction->setVisible(one && !anyPlaylist && sources.front()->kind() != OV2::SourceKind::None);
    m_openPlaylistAction->setVisible(one && anyPlaylist);
}

void OV_SourcesBinPanel::openMenuSelectedSources()
{
    // A right press on a playlist page climbs up to the panel as well; the page test keeps this
    // menu from opening over the playlist's own.
    if (m_pages->currentWidget() != m_grid || bin().selection().empty())
        return;
    prepareContextMenu();
    m_contextMenu->popup(QCursor::pos());
}

void OV_SourcesBinPanel::deleteSelectedSources()
{
    // Copied before the selection is cleared, as the request needs the ids that clearing removes.
    const std::list<OV2::MediaID> selection = bin().selection();
    bin().clearSelection();
    emit deleteSourcesRequested(selection);
}

// A tile's button and the context menu both end here. The handler gets a callback to run once the
// players have answered, and only then does the tile read its attached state again. Without a
// handler nothing happens.
void OV_SourcesBinPanel::attachSource(OV2::MediaID id, bool attach)
{
    if (!m_attach)
        return;
    // The answer may come after the panel or the tile has gone. The panel is therefore held by a
    // guarded pointer, and the tile is looked up again by its id instead of being captured.
    QPointer<OV_SourcesBinPanel> self(this);
    m_attach(id, attach, [self, id] {
        if (self)
            if (OV_SourcePreview* tile = self->bin().preview(id))
                tile->refreshAttached();
    });
}

void OV_SourcesBinPanel::addSourceVideoGifImage()
{
    const QStringList files = askMediaFiles(this, false);
    if (!files.isEmpty())
        emit addFileBasedSourcesRequested(files);
}

void OV_SourcesBinPanel::addSourceShader()
{
    const QStringList files = askMediaFiles(this, true);
    if (!files.isEmpty())
        emit addFileBasedSourcesRequested(files);
}

void OV_SourcesBinPanel::createPlaylistFromSelection()
{
    emit createPlaylistFromSelectionRequested(bin().selection());
}

void OV_SourcesBinPanel::openSelectedPlaylist()
{
    // The entry shows for a single selection, so the front id is enough. The kind is checked again
    // because only a playlist has a page to open.
    if (!bin().selection().empty())
        if (OV_Source* s = sourceOf(bin().selection().front()); s && s->kind() == OV2::SourceKind::Playlist)
            openPlaylist(s->mediaId());
}

void OV_SourcesBinPanel::onAttachSourceToSelectedPlayer()
{
    for (const OV2::MediaID id : bin().selection())
        attachSource(id);
}

void OV_SourcesBinPanel::openSettingsPanelFromSource(bool show, OV_SourcePreview* tile)
{
    if (!tile)
        return;
    // Level with the tile.
    placeSettingsPanel(tile->source()->settingsWidget(), tile->settingsButton(), show,
                       tile->mapToGlobal(QPoint(0, 0)).y());
}

// Shared by the tiles and the playlist header, which differ only in the height they ask for. With
// the bin's left edge at 1000 and a panel 300 wide, the panel goes to 1000 - 300 - 8 = 692, and is
// then converted to the parent's coordinates. A source without a settings widget is passed over.
void OV_SourcesBinPanel::placeSettingsPanel(OV_SourcesSettings* panel, QPushButton* button, bool show, int globalY)
{
    if (!panel)
        return;
    if (panel->showButton() != button)
        panel->setShowButton(button);
    if (!show) {
        panel->hide();
        return;
    }
    // Left of the bin, kept inside the window.
    panel->fitHeight();
    const QPoint binLeft = mapToGlobal(QPoint(0, 0));
    QPoint at(binLeft.x() - panel->width() - 8, globalY);
    // Without a parent the point stays in screen coordinates, which suit a top-level window. With
    // one, the panel is kept inside: in a parent 800 high, a panel of 500 can start between 0 and
    // 300. A panel taller than its parent starts at 0, as the inner maximum keeps the upper limit
    // from falling below the lower one.
    if (QWidget* parent = panel->parentWidget()) {
        at = parent->mapFromGlobal(at);
        at.setX(std::max(0, at.x()));
        at.setY(std::clamp(at.y(), 0, std::max(0, parent->height() - panel->height())));
    }
    panel->move(at);
    panel->show();
    panel->raise();
    // When the settings come from the context menu, the button was not clicked and has to be
    // checked here. Its signals are blocked, since the toggle would otherwise ask for the same
    // settings a second time.
    if (!button->isChecked()) {
        const QSignalBlocker block(button);
        button->setChecked(true);
    }
}

void OV_SourcesBinPanel::openSelectedSourceSettings()
{
    if (!bin().selection().empty())
        openSettingsPanelFromSource(true, bin().preview(bin().selection().front()));
}

void OV_SourcesBinPanel::dragEnterEvent(QDragEnterEvent* event)
{
    // Files are taken on the sources page only.
    if (m_pages->currentWidget() == m_grid && !OV2::droppedMediaFiles(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void OV_SourcesBinPanel::dropEvent(QDropEvent* event)
{
    const QStringList files = OV2::droppedMediaFiles(event->mimeData()->urls());
    // The page is tested again as in dragEnterEvent, and the event is accepted only when the files
    // are really taken.
    if (files.isEmpty() || m_pages->currentWidget() != m_grid)
        return;
    event->acceptProposedAction();
    emit addFileBasedSourcesRequested(files);
}

void OV_SourcesBinPanel::mousePressEvent(QMouseEvent* event)
{
    // Outside the tiles: the right button opens the menu, the others
    // deselect everything.
    if (event->button() == Qt::RightButton)
        openMenuSelectedSources();
    else
        bin().clearSelection();
    QWidget::mousePressEvent(event);
}

OV_SourcesBinPanel::~OV_SourcesBinPanel() = default;

// The playlist pages use this too. Cancelling yields an empty list, which the callers take as
// nothing to add.
QStringList OV_SourcesBinPanel::askMediaFiles(QWidget* parent, bool shaders)
{
    // Generative shaders come from the shader library.
    if (shaders)
        return OV2::ShadersLibraryDialog::selectGenerative();
    // The user's documents for the whole run, "/" where there are none: a
    // folder that does not exist would open its parent with the missing
    // folder's name typed in as the file to open.
    static const QString start = [] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QStringLiteral("/");
    }();
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Add media"), start, OV2::mediaFileDialogFilter());
}

OV_PlaylistBin* OV_SourcesBinPanel::playlistBin(OV2::MediaID playlist) const
{
    // An unknown id gives null. While the sources page shows, m_opened is a null id, so looking it
    // up finds no page and the playlist steps of the callers are skipped.
    const auto it = m_playlistBins.find(playlist);
    return it == m_playlistBins.end() ? nullptr : it->second;
}

// Makes a tile on the sources page, or on a playlist's page when an id is given. If that playlist
// has no page yet, the tile goes to the sources page, so createPlaylistBin has to be called first.
void OV_SourcesBinPanel::addSourcePreview(OV_Source* source, OV2::MediaID playlist)
{
    OV_PlaylistBin* page = playlist.isNull() ? nullptr : playlistBin(playlist);
    OV2::SourcesBin& bin = page ? page->bin() : this->bin();
    // Tiles of a playlist page drag to reorder it; the bin's never do.
    auto* tile = new OV_SourcePreview(source, page ? static_cast<QWidget*>(page) : m_grid, page != nullptr,
                                      tilePanelOf(*this));
    // The lambdas below capture this pointer by value; a reference to the local name would be tied
    // to this call.
    OV2::SourcesBin* target = &bin;
    // The bin goes with its page: connections end with it.
    QObject* context = page ? static_cast<QObject*>(page) : this;
    connect(tile, &OV_SourcePreview::askSelectSource, context,
            [target](OV2::MediaID id, bool select, Qt::KeyboardModifier modifier) {
                target->select(id, select, modifier);
            });
    connect(tile, &OV_SourcePreview::askOpenPlaylist, this, &OV_SourcesBinPanel::openPlaylist);
    if (page) {
        // The page connects the rest itself. Returning here keeps the sources page's menu and
        // removal slots off the members' tiles, where they would work on the wrong bin.
        page->addMemberPreview(tile);
        return;
    }
    connect(source, &OV_Source::soonDeleted, context, [target](OV2::MediaID id) { target->removePreview(id); });
    connect(tile, &OV_SourcePreview::askOpenSettings, this, &OV_SourcesBinPanel::openSettingsPanelFromSource);
    connect(tile, &OV_SourcePreview::onRightClick, this, &OV_SourcesBinPanel::openMenuSelectedSources);
    bin.addPreview(tile);
}

// The new page takes over the panel's present column mode, since the expand slot reaches only
// pages already in the map. The attach handler keeps the playlist's id and not the page, so
// attachPlaylist looks the page up anew at each click.
OV_PlaylistBin* OV_SourcesBinPanel::createPlaylistBin(OV_SourcePlaylist* playlist)
{
    auto* page = new OV_PlaylistBin(playlist, m_pages);
    page->bin().setExpanded(isExpanded());
    m_pages->addWidget(page);
    m_playlistBins[playlist->mediaId()] = page;
    // The header shows the opened playlist's name.
    connect(page, &OV_PlaylistBin::nameChanged, this, &OV_SourcesBinPanel::updateNameCurrentPlaylist);
    connect(page, &OV_PlaylistBin::askOpenSettingsForPreview, this, &OV_SourcesBinPanel::openSettingsPanelFromSource);
    connect(page, &OV_PlaylistBin::askOpenSettings, this, &OV_SourcesBinPanel::openSettingsPanelFromPlaylist);
    page->setAttachHandler([this, id = playlist->mediaId()](bool attach) { attachPlaylist(id, attach); });
    // The page's tiles gone with their playlist: its page goes too.
    connect(playlist, &OV_Source::soonDeleted, this, [this](OV2::MediaID id) { removePlaylistPage(id); });
    return page;
}

// Attaching is left to the handler, and the button is refreshed in its callback. Detaching is done
// here at once: the playlist leaves those of the selected players that show it, the others being
// skipped, and the button is refreshed straight after.
void OV_SourcesBinPanel::attachPlaylist(OV2::MediaID id, bool attach)
{
    OV_PlaylistBin* bin = playlistBin(id);
    if (!bin || !bin->playlist())
        return;
    if (attach) {
        if (!m_attach)
            return;
        QPointer<OV_SourcesBinPanel> self(this);
        m_attach(id, true, [self, id] {
            if (self)
                if (OV_PlaylistBin* b = self->playlistBin(id))
                    b->refreshAttachButton(self->selectedPlayers());
        });
        return;
    }
    OV_SourcePlaylist* playlist = bin->playlist();
    for (const OV2::ConnectedPlayer& player : selectedPlayers())
        if (playlist->isConnectedTo(player))
            playlist->disconnectFromPlayer(player);
    bin->refreshAttachButton(selectedPlayers());
}

void OV_SourcesBinPanel::openPlaylist(OV2::MediaID playlist)
{
    // An id without a page changes nothing, and the current page stays.
    if (OV_PlaylistBin* page = playlistBin(playlist))
        showPage(page);
}

// The one place where pages switch, so the header tabs, the opened id and the name stay in step.
// Anything that is not a playlist page, null included, leads to the sources grid.
void OV_SourcesBinPanel::showPage(QWidget* page)
{
    auto* playlistPage = qobject_cast<OV_PlaylistBin*>(page);
    m_pages->setCurrentWidget(playlistPage ? page : m_grid);
    m_playlistTab->setVisible(playlistPage);
    m_sourcesTab->setVisible(!playlistPage);
    // Set before the name is updated, as updateNameCurrentPlaylist reads it to find the page. On
    // the sources page the id is null and the hidden name becomes empty.
    m_opened = playlistPage ? playlistPage->playlistId() : OV2::MediaID();
    updateNameCurrentPlaylist();
    // The tiles listen to this to switch their "isInsidePlaylist" look and read their attached
    // state again. It is emitted once the new page and id are in place, so listeners that ask the
    // panel get the new state.
    emit playlistDisplayModeChanged(playlistPage != nullptr);
    if (playlistPage)
        playlistPage->refreshAttachButton(selectedPlayers());
}

// A handler that has been set replaces the lookup altogether. Without one, the selection comes
// from the edited sequence, and the list is empty while no sequence manager exists.
std::vector<OV2::ConnectedPlayer> OV_SourcesBinPanel::selectedPlayers() const
{
    if (m_selectedPlayers)
        return m_selectedPlayers();
    std::vector<OV2::ConnectedPlayer> players;
    if (OV2::SequenceManager::exists())
        for (const OV2::GroupObject* object : OV2::SequenceManager::instance()->selectedPlayersOfEditedSequence())
            players.push_back(OV2::MediaController::playerOf(*object));
    return players;
}

std::optional<std::pair<OV2::SceneID, OV2::RenderGroupID>> OV_SourcesBinPanel::currentGroup() const
{
    if (m_currentGroup)
        return m_currentGroup();
    // Stays empty unless the function below is called with a group, so callers can tell that there
    // is no current group.
    std::optional<std::pair<OV2::SceneID, OV2::RenderGroupID>> group;
    if (OV2::SequenceManager::exists())
        OV2::SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(
            [&group](OV_GroupContent& content) { group.emplace(content.sceneID(), content.renderGroupID()); });
    return group;
}

// Both ids have to match, the scene's and the render group's. With three players selected and two
// of them in the current group, two are returned; without a current group the result is empty, and
// the tiles then hide their attach buttons.
std::vector<OV2::ConnectedPlayer> OV_SourcesBinPanel::selectedPlayersOfCurrentGroup() const
{
    std::vector<OV2::ConnectedPlayer> players;
    const auto group = currentGroup();
    if (!group)
        return players;
    for (const OV2::ConnectedPlayer& player : selectedPlayers())
        if (player.sceneID == group->first && player.renderGroupID == group->second)
            players.push_back(player);
    return players;
}

void OV_SourcesBinPanel::openSettingsPanelFromPlaylist(bool show)
{
    // The settings button belongs to the page being shown, so the opened id is enough to find both
    // the playlist and the button.
    OV_PlaylistBin* page = playlistBin(m_opened);
    OV_SourcePlaylist* playlist = page ? page->playlist() : nullptr;
    if (!playlist)
        return;
    // Below the bin's header.
    const QPoint below = parentWidget() ? parentWidget()->mapToGlobal(QPoint(0, 40)) : mapToGlobal(QPoint(0, 40));
    placeSettingsPanel(playlist->settingsWidget(), page->settingsButton(), show, below.y());
}

void OV_SourcesBinPanel::showSourcesPage()
{
    showPage(m_grid);
}

void OV_SourcesBinPanel::on_pb_returnToSources_released()
{
    showSourcesPage();
}

void OV_SourcesBinPanel::removePlaylistPage(OV2::MediaID playlist)
{
    OV_PlaylistBin* page = playlistBin(playlist);
    if (!page)
        return;
    // The page leaves the map first, so that nothing run by the switch below can still find it. If
    // it was open, the sources page replaces it before it is taken from the stack, which also
    // resets the header and the opened id.
    m_playlistBins.erase(playlist);
    if (m_opened == playlist)
        showSourcesPage();
    m_pages->removeWidget(page);
    // This runs inside the playlist's soonDeleted signal, so the page is deleted later, once
    // control is back in the event loop and the signal's other receivers have run.
    page->deleteLater();
}

void OV_SourcesBinPanel::updateNameCurrentPlaylist()
{
    OV_PlaylistBin* page = playlistBin(m_opened);
    m_playlistName->setText(page && page->playlist() ? page->playlist()->name() : QString());
}

void OV_SourcesBinPanel::refreshPreviews()
{
    // Of the playlist pages only the open one is refreshed, which spares requests for pictures on
    // the hidden pages.
    bin().refreshPreviews();
    if (OV_PlaylistBin* page = playlistBin(m_opened))
        page->bin().refreshPreviews();
    refreshAttachButtons();
}

void OV_SourcesBinPanel::refreshAttachButtons()
{
    // Run this when the players or their selection have changed: the tiles read their state again,
    // and the open page's header button does the same from the selected players.
    for (OV_SourcePreview* tile : bin().tiles())
        tile->refreshAttached();
    if (OV_PlaylistBin* page = playlistBin(m_opened))
        page->refreshAttachButton(selectedPlayers());
}

// Empties the panel of tiles and pages and returns it to the sources page; it works on an empty
// panel too.
void OV_SourcesBinPanel::clear()
{
    // The ids are gathered before anything is removed, because taking a tile out shifts the
    // layout's indexes and a loop doing both would skip tiles.
    std::vector<OV2::MediaID> ids;
    for (int i = 0; bin().gridLayout() && i < bin().gridLayout()->count(); ++i)
        if (auto* tile = qobject_cast<OV_SourcePreview*>(bin().gridLayout()->itemAt(i)->widget()))
            ids.push_back(tile->source()->mediaId());
    for (OV2::MediaID id : ids)
        bin().removePreview(id);
    bin().clearSelection();
    for (auto& entry : m_playlistBins) {
        m_pages->removeWidget(entry.second);
        // Deleted at once, unlike in removePlaylistPage, so the map holds dangling pointers until
        // it is cleared. The clearing must therefore come before showSourcesPage, whose signal may
        // lead back to a lookup in the map.
        delete entry.second;
    }
    m_playlistBins.clear();
    showSourcesPage();
}
