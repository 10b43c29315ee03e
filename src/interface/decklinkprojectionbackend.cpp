/*
 * Keeps the chosen device identifier and answers everything else as an output without a card:
 * choosing a device announces a 0 by 0 mode, and starting logs a warning and returns false.
 */
#include "src/interface/decklinkprojectionbackend.h"

#include <QDebug>

namespace OV2 {

DeckLinkProjectionBackend::DeckLinkProjectionBackend() = default;

DeckLinkProjectionBackend::~DeckLinkProjectionBackend() = default;

void DeckLinkProjectionBackend::destroyWindow()
{
    m_running = false;
}

void DeckLinkProjectionBackend::contextAndSurface(QOpenGLContext*& context, QSurface*& surface)
{
    // A null pair means there is nothing to draw with; GLBlitter::initializeGL returns at once
    // when given one.
    context = nullptr;
    surface = nullptr;
}

void DeckLinkProjectionBackend::setDevice(const QString& id)
{
    m_deviceId = id;
    // No card answers to any identifier here: the mode stays unknown.
    emit resolutionChanged(0, 0);
}

bool DeckLinkProjectionBackend::startPlayback()
{
    qWarning().noquote() << "DeckLink output is not available in this build : cannot start output on" << m_deviceId;
    return false;
}

bool DeckLinkProjectionBackend::stopPlayback()
{
    m_running = false;
    return false;
}

} // namespace OV2
