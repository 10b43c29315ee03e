/*
 * Declares the object between the QML dialog and the C++ side: values come in through setters and
 * go out as notifying properties, while button presses leave as signals that carry no data. It
 * holds state but takes no decisions about the export.
 */
#pragma once

// The QML face of the "Export as video..." dialog: the export's numbers and
// status as the dialog shows them, and the requests of its buttons. Made by
// the dialog's QML itself.

#include "app/sharedconstants.h"

#include <QObject>

namespace OV2 {

class VideoExportDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int numberOfSequencesToExport READ numberOfSequencesToExport WRITE setNumberOfSequencesToExport
                   NOTIFY numberOfSequencesToExportChanged)
    Q_PROPERTY(int sequenceIndex READ sequenceIndex WRITE setSequenceIndex NOTIFY sequenceIndexChanged)
    Q_PROPERTY(float currentSequenceProgress READ currentSequenceProgress WRITE setEditedSequenceProgress
                   NOTIFY currentSequenceProgressChanged)
    Q_PROPERTY(float progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool videoExportAllowed READ videoExportAllowed NOTIFY videoExportAllowedChanged)
    Q_PROPERTY(OV2::SharedConstants::VideoExportStatus status READ status WRITE setStatus NOTIFY statusChanged)

public:
    explicit VideoExportDialogBackend(QObject* parent = nullptr);

    int numberOfSequencesToExport() const { return m_numberOfSequences; }
    int sequenceIndex() const { return m_sequenceIndex; }
    float currentSequenceProgress() const { return m_currentSequenceProgress; }
    float progress() const { return m_progress; }
    bool videoExportAllowed() const { return m_videoExportAllowed; }
    SharedConstants::VideoExportStatus status() const { return m_status; }
    // Neither a slot nor the WRITE of its property: QML can read whether an export is allowed, but
    // C++ code decides it.
    void setVideoExportAllowed(bool allowed);

public slots:
    void setNumberOfSequencesToExport(int number);
    void setSequenceIndex(int index);
    // Writes the property currentSequenceProgress, despite the different name.
    void setEditedSequenceProgress(float progress);
    void setProgress(float progress);
    void setStatus(SharedConstants::VideoExportStatus status);

signals:
    // The setters do not emit these three requests. They are raised from outside the class, and
    // VideoExportController connects to them.
    void startRenderingRequested();
    void cancelRenderingRequested();
    void closeExportDialogRequested();
    void numberOfSequencesToExportChanged(int number);
    void sequenceIndexChanged(int index);
    void currentSequenceProgressChanged();
    void progressChanged();
    void statusChanged();
    void videoExportAllowedChanged();

private:
    // Starts at -1, as does the index below, so that a first report of 0 differs from the stored
    // value and is signalled.
    int m_numberOfSequences = -1;
    int m_sequenceIndex = -1;
    float m_currentSequenceProgress = 0.0f;
    float m_progress = 0.0f;
    bool m_videoExportAllowed = false;
    SharedConstants::VideoExportStatus m_status = SharedConstants::Stopped;
};

} // namespace OV2
