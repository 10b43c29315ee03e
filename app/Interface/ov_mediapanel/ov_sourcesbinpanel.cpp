#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"

#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/Interface/ov_mediapanel/ov_sourcessettings.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/media/addsourcemenu.h"
#include "app/media/sourcekind.h"
#include "app/sequences/netsynchronizer.h"
#include "src/interface/learnablecontrols.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QWidget* makeGrid(QWidget* parent, OV2::SourcesBin& bin)
{
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    bin.setGridLayout(layout);
    return grid;
}

QToolButton* makeAddButton(QWidget* parent, AddSourceMenu* menu)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("+"));
    button->setToolTip(QStringLiteral("Add a source"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}

// Kinds without a driver on this system are shown but cannot be chosen.
void disableUnavailableKinds(AddSourceMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Spout Stream") || action->text() == QLatin1String("NDI Stream")
            || action->text() == QLatin1String("DeckLink Input")) {
            action->setEnabled(false);
            action->setToolTip(QStringLiteral("Not available on this system"));
        }
}
} // namespace

OV_PlaylistBin::OV_PlaylistBin(OV_SourcePlaylist* playlist, QWidget* parent)
    : QWidget(parent), m_id(playlist->mediaId()), m_playlist(playlist)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    m_menu = new AddSourceMenu(this, false);
    disableUnavailableKinds(m_menu);
    auto* header = new QHBoxLayout;
    header->addWidget(makeAddButton(this, m_menu));
    header->addStretch(1);
    // The transport buttons, each a learnable trigger under the playlist's
    // name.
    struct Transport
    {
        const char* name;
        const char* text;
        const char* action;
        void (OV_PlaylistBin::*step)();
    };
    static const Transport transport[] = {{"pb_previous", "Previous", "Previous Media", &OV_PlaylistBin::previous},
                                          {"pb_rewind", "Rewind", "Rewind Playlist", &OV_PlaylistBin::rewind},
                                          {"pb_next", "Next", "Next Media", &OV_PlaylistBin::next}};
    for (const Transport& t : transport) {
        auto* b = new OV2::LearnablePushButton(this);
        b->setText(QLatin1String(t.text));
        b->setObjectName(QLatin1String(t.name));
        header->addWidget(b);
        connect(b, &QPushButton::clicked, this, t.step);
        const QString command = transportCommand(QLatin1String(t.action));
        b->setToolTip(command);
        OV2::registerLearnableButton(b, command, false);
        m_transport.push_back({b, QLatin1String(t.action)});
    }
    m_totalDuration = new QLabel(this);
    m_totalDuration->setObjectName(QStringLiteral("label_totalDuration"));
    header->insertWidget(1, m_totalDuration);
    layout->addLayout(header);
    m_gridWidget = makeGrid(this, bin());
    layout->addWidget(m_gridWidget, 1);
    // The tiles follow the members' order, whoever moved them.
    connect(playlist, &OV_SourcePlaylist::membersChanged, this, [this] {
        bin().arrange(memberOrder());
        updateTotalDuration();
    });
    updateTotalDuration();
    connect(playlist, &OV_Source::nameChanged, this, [this] {
        for (const auto& [button, action] : m_transport) {
            const QString command = transportCommand(action);
            button->setToolTip(command);
            button->updateCommand(command);
        }
    });
    // While computers play in step, the playlist steps only with the others.
    if (OV2::NetSynchronizer::exists()) {
        connect(OV2::NetSynchronizer::instance(), &OV2::NetSynchronizer::synchronizationToggled, this,
                &OV_PlaylistBin::setTransportLocked);
        setTransportLocked(OV2::NetSynchronizer::instance()->isEnabled());
    }
    connect(m_menu, &AddSourceMenu::addVideoGifImageTriggered, this, [this] {
        const QStringList files = OV_SourcesBinPanel::askMediaFiles(this, false);
        if (!files.isEmpty())
            emit addFileBasedSourcesRequested(m_id, files);
    });
    connect(m_menu, &AddSourceMenu::addShaderTriggered, this, [this] {
        const QStringList files = OV_SourcesBinPanel::askMediaFiles(this, true);
        if (!files.isEmpty())
            emit addFileBasedSourcesRequested(m_id, files);
    });
    connect(m_menu, &AddSourceMenu::addLiveCamTriggered, this, [this] { emit addCameraRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addDeckLinkTriggered, this, [this] { emit addDeckLinkRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addNDITriggered, this, [this] { emit addNDIRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addSpoutSyphonTriggered, this, [this] { emit addSpoutSyphonRequested(m_id); });
    connect(m_menu, &AddSourceMenu::addTextTriggered, this, [this] { emit addTextRequested(m_id); });
}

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
    m_totalDuration->setText(OV_SourcesSettings::durationText(totalDurationMs()));
}

void OV_PlaylistBin::setTransportLocked(bool locked)
{
    for (const auto& transport : m_transport) {
        OV2::LearnablePushButton* b = transport.first;
        for (OV2::LearnProtocol p : {OV2::LearnProtocol::Midi, OV2::LearnProtocol::Keyboard, OV2::LearnProtocol::OSC,
                                     OV2::LearnProtocol::Artnet})
            b->learnable(p).setLearnEnabled(!locked);
        b->setEnabled(!locked);
    }
}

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

std::vector<OV_PlaylistBin::MemberMove> OV_PlaylistBin::finishDrag(std::vector<OV2::MediaID>& order,
                                                                   const std::vector<OV2::MediaID>& dragged,
                                                                   int dropIndex)
{
    std::vector<MemberMove> moves;
    if (dropIndex < 0)
        return moves;
    dropIndex = std::min(dropIndex, int(order.size()));
    for (const OV2::MediaID id : dragged) {
        const auto at = std::find(order.begin(), order.end(), id);
        if (at == order.end())
            continue;
        const int i = int(at - order.begin());
        const int p = dropIndex;
        if (i != p) {
            // The entry the tile goes before; the end past the last one.
            const bool atEnd = p >= int(order.size());
            const OV2::MediaID before = atEnd ? OV2::MediaID() : order[std::size_t(p)];
            if (i < p)
                dropIndex = p - 1;
            order.erase(order.begin() + i);
            const auto target = atEnd ? order.end() : std::find(order.begin(), order.end(), before);
            order.insert(target, id);
            if (!id.isNull())
                moves.push_back(MemberMove{id, dropIndex});
        }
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

void OV_PlaylistBin::dropSelectionAt(int dropIndex)
{
    if (!m_playlist)
        return;
    std::vector<OV2::MediaID> order = memberOrder();
    const std::vector<OV2::MediaID> dragged(bin().selection().begin(), bin().selection().end());
    for (const MemberMove& move : finishDrag(order, dragged, dropIndex))
        m_playlist->moveMember(move.id, move.position);
    bin().arrange(memberOrder());
}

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
        const QRect r(tile->mapTo(this, QPoint(0, 0)), tile->size());
        if (position.y() < r.top() || (position.y() <= r.bottom() && position.x() < r.center().x()))
            return i;
    }
    return count;
}

void OV_PlaylistBin::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    m_tileDrag = mime->hasText() && mime->text() == QLatin1String("sourcePreview") && !bin().selection().empty()
                 && !bin().selectionHasMissing();
    if (m_tileDrag || !OV2::droppedMediaFiles(mime->urls()).isEmpty()) {
        m_dropIndex = dropIndexAt(event->pos());
        event->acceptProposedAction();
    }
}

void OV_PlaylistBin::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropIndex = dropIndexAt(event->pos());
    event->acceptProposedAction();
}

void OV_PlaylistBin::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A drag taken out of the page is given up: nothing moves.
    m_tileDrag = false;
    m_dropIndex = -1;
    QWidget::dragLeaveEvent(event);
}

void OV_PlaylistBin::dropEvent(QDropEvent* event)
{
    const int index = dropIndexAt(event->pos());
    if (m_tileDrag) {
        dropSelectionAt(index);
    } else {
        const QStringList files = OV2::droppedMediaFiles(event->mimeData()->urls());
        if (!files.isEmpty())
            emit addFileBasedSourcesAtRequested(m_id, files, index);
    }
    m_tileDrag = false;
    m_dropIndex = -1;
    event->acceptProposedAction();
}

OV_SourcesBinPanel::OV_SourcesBinPanel(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("sourcesBinPanel"));
    auto* layout = new QVBoxLayout(this);
    m_menu = new AddSourceMenu(this, true);
    disableUnavailableKinds(m_menu);
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new QLabel(QStringLiteral("Sources"), header));
    headerLayout->addStretch(1);
    headerLayout->addWidget(makeAddButton(header, m_menu));
    layout->addWidget(header);
    m_pages = new QStackedWidget(this);
    m_grid = makeGrid(m_pages, bin());
    m_pages->addWidget(m_grid);
    layout->addWidget(m_pages, 1);

    connect(m_menu, &AddSourceMenu::addVideoGifImageTriggered, this, [this] {
        const QStringList files = askMediaFiles(this, false);
        if (!files.isEmpty())
            emit addFileBasedSourcesRequested(files);
    });
    connect(m_menu, &AddSourceMenu::addShaderTriggered, this, [this] {
        const QStringList files = askMediaFiles(this, true);
        if (!files.isEmpty())
            emit addFileBasedSourcesRequested(files);
    });
    connect(m_menu, &AddSourceMenu::addLiveCamTriggered, this, &OV_SourcesBinPanel::addCameraRequested);
    connect(m_menu, &AddSourceMenu::addDeckLinkTriggered, this, &OV_SourcesBinPanel::addDeckLinkRequested);
    connect(m_menu, &AddSourceMenu::addNDITriggered, this, &OV_SourcesBinPanel::addNDIRequested);
    connect(m_menu, &AddSourceMenu::addSpoutSyphonTriggered, this, &OV_SourcesBinPanel::addSpoutSyphonRequested);
    connect(m_menu, &AddSourceMenu::addTextTriggered, this, &OV_SourcesBinPanel::addTextRequested);
    connect(m_menu, &AddSourceMenu::addPlaylistTriggered, this, &OV_SourcesBinPanel::addPlaylistRequested);

    m_contextMenu = new QMenu(this);
    m_deleteAction = m_contextMenu->addAction(QStringLiteral("Delete"), this, &OV_SourcesBinPanel::deleteSelectedSources);
    m_contextMenu->addSeparator();
    m_createPlaylistAction = m_contextMenu->addAction(QStringLiteral("Create playlist from selection"), this, [this] {
        emit createPlaylistFromSelectionRequested(bin().selection());
    });
    m_contextMenu->addSeparator();
    m_attachAction = m_contextMenu->addAction(QStringLiteral("Attach source to selected player(s)"), this,
                                              &OV_SourcesBinPanel::attachSelectedSources);
    m_contextMenu->addSeparator();
    m_openSettingsAction =
        m_contextMenu->addAction(QStringLiteral("Open settings"), this, &OV_SourcesBinPanel::openSelectedSourceSettings);
    m_openPlaylistAction = m_contextMenu->addAction(QStringLiteral("Open playlist"), this, [this] {
        if (!bin().selection().empty())
            if (OV_Source* s = sourceOf(bin().selection().front()); s && s->kind() == OV2::SourceKind::Playlist)
                openPlaylist(s->mediaId());
    });
}

OV_Source* OV_SourcesBinPanel::sourceOf(OV2::MediaID id) const
{
    OV_SourcePreview* tile = bin().preview(id);
    return tile ? tile->source() : nullptr;
}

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
    if (m_pages->currentWidget() != m_grid || bin().selection().empty())
        return;
    prepareContextMenu();
    m_contextMenu->popup(QCursor::pos());
}

void OV_SourcesBinPanel::deleteSelectedSources()
{
    const std::list<OV2::MediaID> selection = bin().selection();
    bin().clearSelection();
    emit deleteSourcesRequested(selection);
}

void OV_SourcesBinPanel::attachSource(OV2::MediaID id)
{
    if (!m_attach)
        return;
    QPointer<OV_SourcesBinPanel> self(this);
    m_attach(id, [self, id] {
        if (self)
            if (OV_SourcePreview* tile = self->bin().preview(id))
                tile->refreshAttached();
    });
}

void OV_SourcesBinPanel::attachSelectedSources()
{
    for (const OV2::MediaID id : bin().selection())
        attachSource(id);
}

void OV_SourcesBinPanel::openSettingsPanelFromSource(bool show, OV_SourcePreview* tile)
{
    if (!tile)
        return;
    OV_SourcesSettings* panel = tile->source()->settingsWidget();
    if (!panel)
        return;
    if (panel->showButton() != tile->settingsButton())
        panel->setShowButton(tile->settingsButton());
    if (!show) {
        panel->hide();
        return;
    }
    // Left of the bin, level with the tile, kept inside the window.
    panel->fitHeight();
    const QPoint binLeft = mapToGlobal(QPoint(0, 0));
    QPoint at(binLeft.x() - panel->width() - 8, tile->mapToGlobal(QPoint(0, 0)).y());
    if (QWidget* parent = panel->parentWidget()) {
        at = parent->mapFromGlobal(at);
        at.setX(std::max(0, at.x()));
        at.setY(std::clamp(at.y(), 0, std::max(0, parent->height() - panel->height())));
    }
    panel->move(at);
    panel->show();
    panel->raise();
    if (!tile->settingsButton()->isChecked()) {
        const QSignalBlocker block(tile->settingsButton());
        tile->settingsButton()->setChecked(true);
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
    else {
        bin().clearSelection();
        emit selectionChanged(bin().selection());
    }
    QWidget::mousePressEvent(event);
}

OV_SourcesBinPanel::~OV_SourcesBinPanel() = default;

QStringList OV_SourcesBinPanel::askMediaFiles(QWidget* parent, bool shaders)
{
    // Generative shaders come from the shader library.
    if (shaders)
        return OV2::ShadersLibraryDialog::selectGenerative();
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Add media"),
                                         QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
                                         OV2::mediaFileDialogFilter());
}

OV_PlaylistBin* OV_SourcesBinPanel::playlistBin(OV2::MediaID playlist) const
{
    const auto it = m_playlistBins.find(playlist);
    return it == m_playlistBins.end() ? nullptr : it->second;
}

void OV_SourcesBinPanel::addSourcePreview(OV_Source* source, OV2::MediaID playlist)
{
    OV_PlaylistBin* page = playlist.isNull() ? nullptr : playlistBin(playlist);
    OV2::SourcesBin& bin = page ? page->bin() : this->bin();
    // Tiles of a playlist page drag to reorder it; the bin's never do.
    auto* tile = new OV_SourcePreview(source, page ? static_cast<QWidget*>(page) : m_grid, page != nullptr);
    OV2::SourcesBin* target = &bin;
    // The bin goes with its page: connections end with it.
    QObject* context = page ? static_cast<QObject*>(page) : this;
    connect(tile, &OV_SourcePreview::askSelectSource, context,
            [this, target](OV2::MediaID id, bool select, Qt::KeyboardModifier modifier) {
                target->select(id, select, modifier);
                emit selectionChanged(target->selection());
            });
    connect(source, &OV_Source::soonDeleted, context, [target](OV2::MediaID id) { target->removePreview(id); });
    connect(tile, &OV_SourcePreview::askOpenSettings, this, &OV_SourcesBinPanel::openSettingsPanelFromSource);
    connect(tile, &OV_SourcePreview::askAttachToSelectedPlayers, this, &OV_SourcesBinPanel::attachSource);
    connect(tile, &OV_SourcePreview::askOpenPlaylist, this, &OV_SourcesBinPanel::openPlaylist);
    if (!page)
        connect(tile, &OV_SourcePreview::onRightClick, this, &OV_SourcesBinPanel::openMenuSelectedSources);
    bin.addPreview(tile);
}

OV_PlaylistBin* OV_SourcesBinPanel::createPlaylistBin(OV_SourcePlaylist* playlist)
{
    auto* page = new OV_PlaylistBin(playlist, m_pages);
    m_pages->addWidget(page);
    m_playlistBins[playlist->mediaId()] = page;
    return page;
}

void OV_SourcesBinPanel::openPlaylist(OV2::MediaID playlist)
{
    if (OV_PlaylistBin* page = playlistBin(playlist)) {
        m_pages->setCurrentWidget(page);
        m_opened = playlist;
    }
}

void OV_SourcesBinPanel::refreshPreviews()
{
    bin().refreshPreviews();
    if (OV_PlaylistBin* page = playlistBin(m_opened))
        page->bin().refreshPreviews();
}

void OV_SourcesBinPanel::clear()
{
    std::vector<OV2::MediaID> ids;
    for (int i = 0; bin().gridLayout() && i < bin().gridLayout()->count(); ++i)
        if (auto* tile = qobject_cast<OV_SourcePreview*>(bin().gridLayout()->itemAt(i)->widget()))
            ids.push_back(tile->source()->mediaId());
    for (OV2::MediaID id : ids)
        bin().removePreview(id);
    bin().clearSelection();
    for (auto& entry : m_playlistBins) {
        m_pages->removeWidget(entry.second);
        delete entry.second;
    }
    m_playlistBins.clear();
    m_pages->setCurrentWidget(m_grid);
    m_opened = OV2::MediaID();
}
