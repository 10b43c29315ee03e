#pragma once

// The settings panel's edits of one source as undo steps. A step keeps the
// source's record (what the panel edits: its name, restart rules and
// settings) from before and after the edit, and its undo and redo write
// into the source, found again by its identifier, each field of the record
// that differs from what the source has, announcing the change so that the
// panel follows. A gesture (a slider held, a field being typed into, the
// font list open) gathers its changes into one step, recorded when it ends.
// GUI thread.

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/media/sourcekind.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace OV2 {

class SourceSettingsEdit
{
public:
    struct Record
    {
        QString name;
        SourceRestartMode restartMode = SourceRestartMode::Normal;
        bool restartWithSequence = false;
        OV2::SceneID restartedSequence;
        OV_Source::Settings settings;
    };
    static Record recordOf(const OV_Source& source);
    // Writes each field of the record that differs from the source's.
    static void apply(OV_Source& source, const Record& record);
    static bool same(const Record& a, const Record& b);

    explicit SourceSettingsEdit(OV_Source* source);
    ~SourceSettingsEdit();
    SourceSettingsEdit(const SourceSettingsEdit&) = delete;
    SourceSettingsEdit& operator=(const SourceSettingsEdit&) = delete;

    // One edit of its own, which run makes: a gesture still open ends
    // first, then the edit is one step.
    void record(const std::function<void()>& run);
    // A change within a gesture, which run makes; the first change of a
    // field opens the gesture when nothing did.
    void within(const std::function<void()>& run);
    // A gesture starts (ending one still open); its changes are recorded
    // when it ends, as one step.
    void begin();
    void end();
    // The gesture left the source as it found it (a list closed without a
    // choice): nothing is recorded.
    void cancel() { m_before.reset(); }
    bool isOpen() const { return m_before.has_value(); }

private:
    void push(const Record& before);

    QPointer<OV_Source> m_source;
    std::optional<Record> m_before;
    // An undo, a redo or another step that runs while a gesture is open
    // changes the source too: the gesture starts again from what it left,
    // so that its step holds the operator's change alone (and a change an
    // undo made is never recorded as a new step, which would empty the
    // redo list).
    QMetaObject::Connection m_stackWatch;
};

} // namespace OV2
