#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_widgets/ov_dragablebutton.h"
#include "app/learnableregistry.h"
#include "app/media/sourcekind.h"
#include "app/sequences/netsynchronizer.h"
#include "src/core/base/imagescaling.h"
#include "src/media/videomedia.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QStyle>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// An empty cell's picture: a faint cross where a media can go.
QPixmap emptyCellMark(QSize size)
{
    QPixmap mark(size);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x6a, 0x6f, 0x76), 2));
    const QPointF c = QRectF(mark.rect()).center();
    painter.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 7), QPointF(c.x(), c.y() + 7));
    return mark;
}
} // namespace

OV_SourcePreview::OV_SourcePreview(OV_Source* source, QWidget* parent, bool dragEnabled, SourceTilePanel panel)
    : OV2::LearnableQWidget(parent)
    , m_source(source)
    , m_panel(std::move(panel))
    , m_dragEnabled(dragEnabled && !source->isMissing())
{
    setObjectName(QStringLiteral("sourcePreview"));
    // A plain widget draws its style sheet's background only when asked.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(tileSize);
    for (const char* look : {"selected", "hovered", "playing", "attached", "dropTarget", "isInsidePlaylist"})
        setProperty(look, false);
    const bool emptyCell = source->kind() == OV2::SourceKind::None;
    setProperty("emptyCell", emptyCell);
    // Later rules win: selection over hover, playing over attached.
    setStyleSheet(QStringLiteral("#sourcePreview { background-color: #23272e; border: 1px solid #3a3f47; }"
                                 "#sourcePreview[emptyCell=\"true\"] { background-color: #2a2d32;"
                                 " border: 1px dashed #5a5f66; }"
                                 "#sourcePreview[attached=\"true\"] { background-color: #1f3a4d; }"
                                 "#sourcePreview[playing=\"true\"] { background-color: #1d4d2c; }"
                                 "#sourcePreview[hovered=\"true\"] { border: 1px solid #8a929c; }"
                                 "#sourcePreview[selected=\"true\"] { border: 2px solid #ffb11b; }"
                                 "#sourcePreview[dropTarget=\"true\"] { background-color: #4d3d1f;"
                                 " border: 1px solid #ffb11b; }"
                                 "QPushButton#pb_openSettings { image: url(:/icones/audio/settings-32x32.png);"
                                 " padding: 2px; border: 1px solid #111111; border-radius: 4px; background:"
                                 " qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 rgba(30, 30, 30, 1),"
                                 " stop:1 rgba(51, 51, 51, 1)); }"
                                 "QPushButton#pb_openSettings:hover, QPushButton#pb_openSettings:pressed,"
                                 " QPushButton#pb_openSettings:checked"
                                 " { image: url(:/icones/audio/settings-off-32x32.png); background:"
                                 " qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 #B3901A, stop:1 #ffb11b); }"
                                 "QPushButton#pb_attachToCurrentPlayer, QPushButton#pb_linkPlaylistToCurrentPlayer,"
                                 " QPushButton#pb_openPlaylist { background-color: #3d3d3d;"
                                 " border: 1px solid #000000; border-radius: 4px; padding: 0px; }"
                                 "QPushButton#pb_attachToCurrentPlayer:hover, QPushButton#pb_linkPlaylistToCurrentPlayer:hover,"
                                 " QPushButton#pb_openPlaylist:hover { border: 1px solid #ffb11b; }"
                                 "QPushButton#pb_attachToCurrentPlayer:checked,"
                                 " QPushButton#pb_linkPlaylistToCurrentPlayer:checked { background-color: #ffb11b; }"
                                 "QPushButton#pb_attachToCurrentPlayer:disabled,"
                                 " QPushButton#pb_linkPlaylistToCurrentPlayer:disabled { background-color: #2a2a2a; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFixedSize(62, 36);
    layout->addWidget(m_picture);
    if (source->kind() == OV2::SourceKind::Playlist) {
        m_picture->hide();
        m_mosaic = new QWidget(this);
        m_mosaic->setObjectName(QStringLiteral("playlist_preview"));
        m_mosaic->setFixedSize(62, 36);
        auto* cells = new QGridLayout(m_mosaic);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(1);
        for (int i = 0; i < 6; ++i) {
            auto* cell = new QLabel(m_mosaic);
            cell->setObjectName(QStringLiteral("frame_preview_%1").arg(i + 1));
            cell->setAlignment(Qt::AlignCenter);
            cells->addWidget(cell, i / 3, i % 3);
        }
        layout->addWidget(m_mosaic);
        if (auto* playlist = qobject_cast<OV_SourcePlaylist*>(source))
            connect(playlist->notifier(), &OV_SourceNotifier::membersChanged, this,
                    &OV_SourcePreview::refreshPlaylistThumbnails);
    }
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: #d0d4da; font-size: 9px;"));
    layout->addWidget(m_label);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    OV2::initSourceIcons();
    buttons->addStretch(1);
    m_settingsButton = makeButton("pb_openSettings", QStringLiteral("Settings"));
    m_settingsButton->setCheckable(true);
    // An empty cell has no settings.
    m_settingsButton->setVisible(source->kind() != OV2::SourceKind::None);
    // A playlist's tile attaches the playlist and opens its page; the other
    // tiles attach their source. Each tile has the four buttons, the two
    // its kind does not use hidden.
    const bool playlistTile = source->kind() == OV2::SourceKind::Playlist;
    auto* attachSource = makeButton("pb_attachToCurrentPlayer", QStringLiteral("Attach source to selected player(s)"));
    auto* linkPlaylist = makeButton("pb_linkPlaylistToCurrentPlayer", QStringLiteral("Attach playlist to selected player(s)"));
    m_openPlaylistButton = makeButton("pb_openPlaylist", QStringLiteral("Open playlist"));
    m_openPlaylistButton->setIcon(QIcon(QStringLiteral(":/icones/playback/next_lightgray_32x32_v1.png")));
    m_openPlaylistButton->setIconSize(QSize(12, 12));
    // Shown while hovered: its place stays, so the others do not move.
    QSizePolicy keepPlace = m_openPlaylistButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_openPlaylistButton->setSizePolicy(keepPlace);
    m_openPlaylistButton->hide();
    m_attachButton = playlistTile ? linkPlaylist : attachSource;
    (playlistTile ? attachSource : linkPlaylist)->hide();
    QIcon target;
    target.addFile(QStringLiteral(":/icones/targets/target_lightgray_32x32.png"), QSize(), QIcon::Normal, QIcon::Off);
    target.addFile(QStringLiteral(":/icones/targets/target_darkgray_32x32.png"), QSize(), QIcon::Normal, QIcon::On);
    m_attachButton->setIcon(target);
    m_attachButton->setIconSize(QSize(14, 14));
    // Shown while a player of the current group is selected (refreshAttached);
    // its place stays meanwhile, so the settings button does not move.
    QSizePolicy attachPlace = m_attachButton->sizePolicy();
    attachPlace.setRetainSizeWhenHidden(true);
    m_attachButton->setSizePolicy(attachPlace);
    m_attachButton->hide();
    // On while the source shows on those players; a click toggles that.
    m_attachButton->setCheckable(true);
    buttons->addWidget(m_settingsButton);
    buttons->addSpacing(6);
    buttons->addWidget(attachSource);
    buttons->addWidget(linkPlaylist);
    if (playlistTile) {
        buttons->addSpacing(6);
        buttons->addWidget(m_openPlaylistButton);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    QMetaObject::connectSlotsByName(this);
    refresh();
    refreshAttached();
    connect(source, &OV_Source::nameChanged, this, &OV_SourcePreview::onNameChanged);
    if (source->kind() == OV2::SourceKind::Text) {
        // A text's picture is its words in its font: each edit draws it anew.
        const auto redraw = [this] { requestPicture(); };
        connect(source, &OV_Source::textChanged, this, redraw);
        connect(source, &OV_Source::textFontFamilyChanged, this, redraw);
        connect(source, &OV_Source::textFontSizeChanged, this, redraw);
        connect(source, &OV_Source::textHorizontalAlignmentChanged, this, redraw);
    }
    connect(source->notifier(), &OV_SourceNotifier::playersChanged, this, &OV_SourcePreview::refreshAttached);
    setPlaying(source->isDisplayed());
    if (!source->isMissing() && !emptyCell)
        connect(source->notifier(), &OV_SourceNotifier::displayChanged, this, [this](bool displayed) {
            if (displayed)
                onSourceStartedDisplay();
            else
                onSourceEndedDisplay();
        });
    if (source->playlist() && !source->isMissing() && !emptyCell) {
        registerTrigger();
        connect(source->playlist(), &OV_Source::nameChanged, this, &OV_SourcePreview::onNameChanged);
    }
    if (m_panel.pages) {
        m_insidePlaylist = m_panel.playlistDisplayed;
        setProperty("isInsidePlaylist", m_insidePlaylist);
        // By signature: both ends keep these exact signatures.
        connect(m_panel.pages, SIGNAL(playlistDisplayModeChanged(bool)), this, SLOT(onPlaylistDisplayModeChanged(bool)));
    }
}

QPushButton* OV_SourcePreview::makeButton(const char* name, const QString& toolTip)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(18, 18);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}

void OV_SourcePreview::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (m_source && !m_source->isMissing() && m_source->kind() != OV2::SourceKind::None)
        setPlaying(m_source->isDisplayed());
}

void OV_SourcePreview::onSourceStartedDisplay()
{
    setPlaying(true);
}

void OV_SourcePreview::onSourceEndedDisplay()
{
    setPlaying(false);
}

void OV_SourcePreview::on_pb_openSettings_toggled(bool checked)
{
    emit askOpenSettings(checked, this);
}

void OV_SourcePreview::on_pb_openPlaylist_released()
{
    emit askOpenPlaylist(m_source->mediaId());
}

void OV_SourcePreview::on_pb_linkPlaylistToCurrentPlayer_released()
{
    attachToSelectedPlayers();
}

void OV_SourcePreview::on_pb_attachToCurrentPlayer_released()
{
    attachToSelectedPlayers();
}

void OV_SourcePreview::attachToSelectedPlayers()
{
    m_attachButton->setChecked(m_attached);
    // The button toggles: an attached source leaves the selected players.
    if (m_panel.attach)
        m_panel.attach(m_source->mediaId(), !m_attached);
}

void OV_SourcePreview::onPlaylistDisplayModeChanged(bool opened)
{
    setLook("isInsidePlaylist", opened, m_insidePlaylist);
    // Players may have been selected on the canvas meanwhile.
    refreshAttached();
}

QString OV_SourcePreview::triggerCommand(const OV_Source& source)
{
    if (!source.playlist())
        return QString();
    return QStringLiteral("Source / %1 / %2 / Trigger").arg(source.playlist()->name(), source.name());
}

void OV_SourcePreview::registerTrigger()
{
    // Whatever the value, a controller's message acts as a double click.
    OV2::learnableRegistry().registerTrigger(this, [this] { activate(); }, triggerCommand(*m_source));
    m_hasTrigger = true;
}

void OV_SourcePreview::onNameChanged(QString name)
{
    Q_UNUSED(name) // the playlist's or the source's: both are read again
    refresh();
    if (m_hasTrigger)
        updateCommand(triggerCommand(*m_source));
}

void OV_SourcePreview::activate()
{
    if (m_source->isMissing() || m_source->kind() == OV2::SourceKind::None)
        return;
    if (m_source->kind() == OV2::SourceKind::Playlist) {
        emit askOpenPlaylist(m_source->mediaId());
        return;
    }
    // A synchronised show plays what its leader plays.
    if (OV2::NetSynchronizer::exists() && OV2::NetSynchronizer::instance()->isEnabled())
        return;
    m_source->playInPlaylist();
}

void OV_SourcePreview::setLook(const char* property, bool on, bool& field)
{
    if (on == field)
        return;
    field = on;
    setProperty(property, on);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void OV_SourcePreview::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    setLook("playing", playing, m_playing);
    // The controller bound to the trigger shows whether its media plays.
    if (m_hasTrigger)
        OV2::sendLearnableOscFeedback(learnable(OV2::LearnProtocol::OSC), playing ? 1.0f : 0.0f);
}

void OV_SourcePreview::refreshAttached()
{
    // A missing source, an empty cell and a playlist's member attach to no
    // player: no attached state, no attach button.
    if (m_source->isMissing() || m_source->kind() == OV2::SourceKind::None || m_source->playlist())
        return;
    const std::vector<OV2::ConnectedPlayer> players =
        m_panel.currentGroupPlayers ? m_panel.currentGroupPlayers() : std::vector<OV2::ConnectedPlayer>();
    const bool attached = std::any_of(players.begin(), players.end(),
                                      [this](const OV2::ConnectedPlayer& p) { return m_source->isConnectedTo(p); });
    setLook("attached", attached, m_attached);
    // The click's own toggle is taken back: the button shows the source's
    // state once the players answered, never the click's guess.
    const QSignalBlocker quiet(m_attachButton);
    m_attachButton->setChecked(m_attached);
    // Nothing to attach to without a selected player of the current group.
    m_attachButton->setVisible(!players.empty());
}

void OV_SourcePreview::enterEvent(QEvent* event)
{
    setLook("hovered", true, m_hovered);
    // Players may have been selected on the canvas since.
    refreshAttached();
    if (m_source->kind() == OV2::SourceKind::Playlist)
        m_openPlaylistButton->show();
    QWidget::enterEvent(event);
}

void OV_SourcePreview::leaveEvent(QEvent* event)
{
    setLook("hovered", false, m_hovered);
    m_openPlaylistButton->hide();
    QWidget::leaveEvent(event);
}

void OV_SourcePreview::refresh()
{
    // A file's source goes by the file's name, the others by their own.
    QString text = m_source->filePath().isEmpty() ? m_source->name() : QFileInfo(m_source->filePath()).fileName();
    if (m_source->kind() == OV2::SourceKind::None) {
        // A place kept for a media: a faint cross, no name.
        m_label->setText(QStringLiteral("Empty"));
        showPicture(emptyCellMark(m_picture->size()));
        return;
    }
    if (text.isEmpty())
        text = QStringLiteral("Source");
    // The missing media's picture says it; the name stays readable.
    setToolTip(m_source->isMissing() ? QStringLiteral("Missing media: ") + m_source->filePath() : QString());
    m_label->setText(text);
    if (m_mosaic) {
        refreshPlaylistThumbnails();
        return;
    }
    if (m_pixmap.isNull() && !m_source->isMissing()) {
        // Made once for every tile of the program.
        static const QString key = QStringLiteral("OV_SourcePreview grey thumbnail");
        QPixmap grey;
        if (!QPixmapCache::find(key, &grey)) {
            grey = QPixmap::fromImage(OV2::VideoMedia::greyThumbnail());
            QPixmapCache::insert(key, grey);
        }
        showPicture(grey);
    }
    requestPicture();
}

void OV_SourcePreview::requestPicture()
{
    // One request in flight at a time: asked again meanwhile, the tile asks
    // once more when the answer comes, so refreshes never pile decodes up.
    if (m_pictureRequested) {
        m_askAgain = true;
        return;
    }
    QPointer<OV_SourcePreview> tile(this);
    m_pictureRequested = true;
    if (!m_source->requestPreview([tile](QPixmap pixmap) {
            if (!tile)
                return;
            tile->m_pictureRequested = false;
            if (!pixmap.isNull())
                tile->showPicture(pixmap);
            if (std::exchange(tile->m_askAgain, false))
                tile->requestPicture();
        }))
        m_pictureRequested = false;
}

void OV_SourcePreview::setDropTarget(bool target)
{
    setLook("dropTarget", target, m_dropTarget);
}

namespace {
// The mosaic's "more" mark: a small grey cross.
QPixmap moreMark(QSize size)
{
    QPixmap mark(size);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setPen(QPen(QColor(0x9d, 0x9d, 0x9d), 2));
    const QPoint c = mark.rect().center();
    painter.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
    painter.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
    return mark;
}
} // namespace

void OV_SourcePreview::refreshPlaylistThumbnails()
{
    auto* playlist = qobject_cast<OV_SourcePlaylist*>(m_source);
    if (!m_mosaic || !playlist)
        return;
    const std::vector<OV_Source*>& members = playlist->members();
    for (int i = 0; i < 6; ++i) {
        auto* cell = m_mosaic->findChild<QLabel*>(QStringLiteral("frame_preview_%1").arg(i + 1));
        cell->setPixmap(QPixmap());
        if (i >= int(members.size())) {
            cell->setStyleSheet(QStringLiteral("background : transparent; "));
        } else if (i == 5 && members.size() > 6) {
            cell->setStyleSheet(QStringLiteral("background : transparent ; padding: -1px;"));
            cell->setPixmap(moreMark(cell->size()));
        } else {
            // Transparent until the picture comes (an empty cell has none).
            cell->setStyleSheet(QStringLiteral("background : transparent; "));
            // A member replaced before its picture came leaves the cell to
            // the newer request.
            QPointer<QLabel> target(cell);
            QPointer<OV_Source> member(members[std::size_t(i)]);
            QPointer<OV_SourcePlaylist> list(playlist);
            members[std::size_t(i)]->requestPreview([target, member, list, i](QPixmap pixmap) {
                if (!target || !member || !list || pixmap.isNull())
                    return;
                const std::vector<OV_Source*>& now = list->members();
                if (i >= int(now.size()) || now[std::size_t(i)] != member)
                    return;
                target->setStyleSheet(
                    QStringLiteral("background-color: #171717; border : 1px solid #111111; border-radius : 1px;"));
                target->setPixmap(QPixmap::fromImage(
                    OV2::smoothlyScaled(pixmap.toImage(), target->size() - QSize(2, 2), Qt::KeepAspectRatio)));
            });
        }
    }
}

void OV_SourcePreview::showPicture(const QPixmap& pixmap)
{
    // The picture's label alone repaints: the rest of the grid stays as the
    // display server has it.
    m_pixmap = pixmap;
    m_picture->setPixmap(pixmap.isNull() ? QPixmap()
                                         : QPixmap::fromImage(OV2::smoothlyScaled(pixmap.toImage(), m_picture->size(),
                                                                             Qt::KeepAspectRatio)));
}

void OV_SourcePreview::setSelected(bool selected)
{
    setLook("selected", selected, m_selected);
    refreshAttached();
}

void OV_SourcePreview::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->pos();
    if (event->button() == Qt::RightButton) {
        // A right click on a tile outside the selection makes it the
        // selection; inside it, the menu acts on the whole selection.
        if (!m_selected) {
            emit askSelectSource(m_source->mediaId(), true, Qt::NoModifier);
            setSelected(true);
        }
        emit onRightClick();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The bin applies its rules first, then the tile shows the outcome. A
    // plain click on a selected tile keeps the selection (to drag it).
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (held == Qt::ControlModifier) {
        const bool select = !m_selected;
        emit askSelectSource(m_source->mediaId(), select, Qt::ControlModifier);
        setSelected(select);
    } else if (held == Qt::ShiftModifier) {
        emit askSelectSource(m_source->mediaId(), true, Qt::ShiftModifier);
        setSelected(true);
    } else if (!m_selected) {
        emit askSelectSource(m_source->mediaId(), true, Qt::NoModifier);
        setSelected(true);
    }
    event->accept();
}

void OV_SourcePreview::mouseMoveEvent(QMouseEvent* event)
{
    // Seven start distances keep a click with a shaking hand a click.
    if (!m_dragEnabled || event->buttons() != Qt::LeftButton
        || (event->pos() - m_pressPosition).manhattanLength() <= 7 * QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    OV_DragableButton::startDrag(this, QStringLiteral("sourcePreview"), grab());
}

void OV_SourcePreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    activate();
    event->accept();
}
