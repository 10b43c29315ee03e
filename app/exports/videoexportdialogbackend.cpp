/*
 * Stores the values shown by the dialog and emits a change signal when a setter brings a different
 * value. Setting the current value again is silent, which keeps QML bindings from being evaluated
 * for nothing.
 */
#include "app/exports/videoexportdialogbackend.h"

#include <cmath>

namespace OV2 {

VideoExportDialogBackend::VideoExportDialogBackend(QObject* parent) : QObject(parent) {}

void VideoExportDialogBackend::setNumberOfSequencesToExport(int number)
{
    if (number == m_numberOfSequences)
        return;
    m_numberOfSequences = number;
    emit numberOfSequencesToExportChanged(number);
}

void VideoExportDialogBackend::setSequenceIndex(int index)
{
    if (index == m_sequenceIndex)
        return;
    m_sequenceIndex = index;
    emit sequenceIndexChanged(index);
}

void VideoExportDialogBackend::setEditedSequenceProgress(float progress)
{
    // NaN compares unequal to itself, so without this test a repeated NaN would pass as a change
    // each time and reach the dialog. The last valid value stays instead.
    if (std::isnan(progress) || progress == m_currentSequenceProgress)
        return;
    m_currentSequenceProgress = progress;
    emit currentSequenceProgressChanged();
}

void VideoExportDialogBackend::setProgress(float progress)
{
    if (std::isnan(progress) || progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void VideoExportDialogBackend::setStatus(SharedConstants::VideoExportStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void VideoExportDialogBackend::setVideoExportAllowed(bool allowed)
{
    if (allowed == m_videoExportAllowed)
        return;
    m_videoExportAllowed = allowed;
    emit videoExportAllowedChanged();
}

} // namespace OV2
