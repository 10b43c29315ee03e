#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"

#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"
#include "app/media/addsourcemenu.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QWidget* makeGrid(QWidget* parent, OV2::SourcesBin& bin)
{
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    bin.setLayout(layout);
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

OV_PlaylistBin::OV_PlaylistBin(OV_SourcePlaylist* playlist, QWidget* parent) : QWidget(parent), m_id(playlist->mediaId())
{
    auto* layout = new QVBoxLayout(this);
    m_menu = new AddSourceMenu(this, false);
    disableUnavailableKinds(m_menu);
    layout->addWidget(makeAddButton(this, m_menu), 0, Qt::AlignLeft);
    layout->addWidget(makeGrid(this, m_bin), 1);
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

OV_SourcesBinPanel::OV_SourcesBinPanel(QWidget* parent) : QWidget(parent)
{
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
    m_grid = makeGrid(m_pages, m_bin);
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
}

OV_SourcesBinPanel::~OV_SourcesBinPanel() = default;

QStringList OV_SourcesBinPanel::askMediaFiles(QWidget* parent, bool shaders)
{
    // Generative shaders come from the shader library.
    if (shaders)
        return OV2::ShadersLibraryDialog::selectGenerative();
    const QString filter = shaders ? QStringLiteral("Shaders (*.fs *.vs)")
                                   : QStringLiteral("Media (*.mp4 *.m4v *.mpg *.mpeg *.avi *.flv *.mkv *.mov *.qt "
                                                    "*.wmv *.ogv *.ogg *.gif *.gifv *.jpeg *.jpg *.png *.tif *.tiff)");
    return QFileDialog::getOpenFileNames(parent, shaders ? QStringLiteral("Add shaders") : QStringLiteral("Add media"),
                                         QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), filter);
}

OV_PlaylistBin* OV_SourcesBinPanel::playlistBin(OV2::MediaID playlist) const
{
    const auto it = m_playlistBins.find(playlist);
    return it == m_playlistBins.end() ? nullptr : it->second;
}

void OV_SourcesBinPanel::addSourcePreview(OV_Source* source, OV2::MediaID playlist)
{
    OV_PlaylistBin* page = playlist.isNull() ? nullptr : playlistBin(playlist);
    OV2::SourcesBin& bin = page ? page->bin() : m_bin;
    auto* tile = new OV_SourcePreview(source, page ? static_cast<QWidget*>(page) : m_grid);
    OV2::SourcesBin* target = &bin;
    // The bin goes with its page: connections end with it.
    QObject* context = page ? static_cast<QObject*>(page) : this;
    connect(tile, &OV_SourcePreview::askSelectSource, context,
            [this, target](OV2::MediaID id, bool select, Qt::KeyboardModifier modifier) {
                target->select(id, select, modifier);
                emit selectionChanged(target->selection());
            });
    connect(source, &OV_Source::soonDeleted, context, [target](OV2::MediaID id) { target->removePreview(id); });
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
    m_bin.refreshPreviews();
    if (OV_PlaylistBin* page = playlistBin(m_opened))
        page->bin().refreshPreviews();
}

void OV_SourcesBinPanel::clear()
{
    std::vector<OV2::MediaID> ids;
    for (int i = 0; m_bin.layout() && i < m_bin.layout()->count(); ++i)
        if (auto* tile = qobject_cast<OV_SourcePreview*>(m_bin.layout()->itemAt(i)->widget()))
            ids.push_back(tile->source()->mediaId());
    for (OV2::MediaID id : ids)
        m_bin.removePreview(id);
    m_bin.clearSelection();
    for (auto& entry : m_playlistBins) {
        m_pages->removeWidget(entry.second);
        delete entry.second;
    }
    m_playlistBins.clear();
    m_pages->setCurrentWidget(m_grid);
    m_opened = OV2::MediaID();
}
