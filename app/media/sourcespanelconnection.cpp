#include "app/media/sourcespanelconnection.h"

#include "app/Groups/layerspanellink.h"
#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/Interface/ov_mediapanel/ov_sourcesbinpanel.h"
#include "app/media/mediacontroller.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace OV2 {

void connectSourcesPanel(OV_SourcesBinPanel& panel, MediaController& controller)
{
    MediaController* c = &controller;
    controller.m_panel = &panel;
    QObject::connect(&panel, &OV_SourcesBinPanel::addFileBasedSourcesRequested, c,
                     &MediaController::onAddFileBasedSourcesRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::addCameraRequested, c, &MediaController::onAddCameraRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::addDeckLinkRequested, c, &MediaController::onAddDeckLinkRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::addSpoutSyphonRequested, c,
                     &MediaController::onAddSpoutSyphonRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::addNDIRequested, c, &MediaController::onAddNDIRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::addTextRequested, c, &MediaController::onAddTextRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::addPlaylistRequested, c, &MediaController::onAddPlaylistRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::deleteSourcesRequested, c,
                     &MediaController::onDeleteSourcesRequested);
    QObject::connect(&panel, &OV_SourcesBinPanel::createPlaylistFromSelectionRequested, c,
                     &MediaController::onCreatePlaylistFromSelectionRequested);

    const QPointer<OV_SourcesBinPanel> shown(&panel);
    MediaController::PanelView view;
    view.addSourcePreview = [shown](OV_Source* source, MediaID playlist) {
        if (shown)
            shown->addSourcePreview(source, playlist);
    };
    view.addPlaylistPage = [shown, c](OV_SourcePlaylist* playlist) {
        OV_PlaylistBin* bin = shown ? shown->createPlaylistBin(playlist) : nullptr;
        if (!bin)
            return;
        QObject::connect(bin, &OV_PlaylistBin::addFileBasedSourcesRequested, c,
                         &MediaController::onPlaylistAddFileBasedSourcesRequested);
        // A drop after the controller went does nothing.
        const QPointer<MediaController> self(c);
        bin->setFileDropHandlers(
            [self, playlist = bin->playlistId()](const QStringList& paths, int index) {
                if (self)
                    self->addFileSources(paths, playlist, index);
            },
            [self, playlist = bin->playlistId()](MediaID cell, const QStringList& paths) {
                if (self)
                    self->fillEmptyCell(playlist, cell, paths);
            });
        QObject::connect(bin, &OV_PlaylistBin::addCameraRequested, c, &MediaController::onPlaylistAddCameraRequested);
        QObject::connect(bin, &OV_PlaylistBin::addDeckLinkRequested, c,
                         &MediaController::onPlaylistAddDeckLinkRequested);
        QObject::connect(bin, &OV_PlaylistBin::addNDIRequested, c, &MediaController::onPlaylistAddNDIRequested);
        QObject::connect(bin, &OV_PlaylistBin::addSpoutSyphonRequested, c,
                         &MediaController::onPlaylistAddSpoutSyphonRequested);
        QObject::connect(bin, &OV_PlaylistBin::addTextRequested, c, &MediaController::onPlaylistAddTextRequested);
        QObject::connect(bin, &OV_PlaylistBin::deleteSourcesRequested, c, &MediaController::onDeleteSourcesRequested);
    };
    view.openPlaylist = [shown](MediaID playlist) {
        if (shown)
            shown->openPlaylist(playlist);
    };
    view.refreshPreviews = [shown] {
        if (shown)
            shown->refreshPreviews();
    };
    view.removePreview = [shown](MediaID source) {
        if (shown)
            shown->bin().removePreview(source);
    };
    view.clear = [shown] {
        if (shown)
            shown->clear();
    };
    controller.m_panelView = std::move(view);

    // The attach buttons follow the players selected on the canvas and the
    // current group, wherever the pointer is: one refresh on the next turn
    // of the event loop, however many objects changed in this one (a
    // "Select All" changes every object of the sequence).
    if (LayersPanelLink* layers = LayersPanelLink::installed()) {
        auto due = std::make_shared<bool>(false);
        const auto refreshSoon = [shown, due] {
            if (*due || !shown)
                return;
            *due = true;
            QTimer::singleShot(0, shown.data(), [shown, due] {
                *due = false;
                if (shown)
                    shown->refreshAttachButtons();
            });
        };
        layers->followSelection(&panel, refreshSoon);
    }
}

} // namespace OV2
