/*
 * Turns changes of a source's settings into undo steps by comparing snapshots taken before and
 * after them. One table pairs each field's comparison with its writer, and both the comparison of
 * records and the write-back walk it, so a field left out of the table is neither noticed nor
 * restored. A single edit holds its first snapshot on the stack, while a gesture keeps it in
 * m_before until it ends. Both finish in push, which takes the second snapshot and builds the
 * step.
 */
#include "app/Interface/ov_mediapanel/sourcesettingsedit.h"

#include "app/Actions/undoredostack.h"

#include <memory>

namespace OV2 {

namespace {

using Record = SourceSettingsEdit::Record;

// One field of the record: whether two records hold the same value, and
// how the value is written into a source, announced.
struct Field
{
    // Plain function pointers, so the lambdas in the table cannot capture: all they need comes in
    // through the arguments.
    bool (*same)(const Record&, const Record&);
    void (*write)(OV_Source&, const Record&);
};

// The stream a source of that kind follows.
void writeStream(OV_Source& s, const Record& r)
{
    // The table serves sources of every kind, so the kind is checked here: one without a stream
    // section, or that follows no stream, is left alone.
    const SourceKindDescriptor* row = sourceKindDescriptor(s.kind());
    if (row && row->has(StreamSection) && row->followStream != StreamInput::None)
        s.followStream(r.settings.streamOrDeviceName, true, {});
}

// Needs a member whose type has ==; beatDuration is compared by hand below.
#define OV_SETTING(member) [](const Record& a, const Record& b) { return a.settings.member == b.settings.member; }

// The order of the rows is the order in which apply writes the fields.
const Field fields[] = {
    {[](const Record& a, const Record& b) { return a.name == b.name; },
     [](OV_Source& s, const Record& r) { s.setName(r.name); }},
    {[](const Record& a, const Record& b) { return a.restartMode == b.restartMode; },
     [](OV_Source& s, const Record& r) { s.setRestartMode(r.restartMode, true); }},
    {[](const Record& a, const Record& b) { return a.restartWithSequence == b.restartWithSequence; },
     [](OV_Source& s, const Record& r) { s.setRestartWithSequence(r.restartWithSequence, true); }},
    {[](const Record& a, const Record& b) { return a.restartedSequence == b.restartedSequence; },
     [](OV_Source& s, const Record& r) { s.setRestartedSequence(r.restartedSequence, true); }},
    {OV_SETTING(loopMode), [](OV_Source& s, const Record& r) { s.setLoopMode(r.settings.loopMode, true); }},
    {OV_SETTING(startPosition), [](OV_Source& s, const Record& r) { s.setStartPosition(r.settings.startPosition, true); }},
    {OV_SETTING(endPosition), [](OV_Source& s, const Record& r) { s.setEndPosition(r.settings.endPosition, true); }},
    {OV_SETTING(playbackSpeed), [](OV_Source& s, const Record& r) { s.setPlaybackSpeed(r.settings.playbackSpeed, true); }},
    {OV_SETTING(volume), [](OV_Source& s, const Record& r) { s.setVolume(r.settings.volume, true); }},
    {OV_SETTING(hardwareAcceleration),
     [](OV_Source& s, const Record& r) { s.setHardwareAcceleration(r.settings.hardwareAcceleration, true, {}); }},
    {OV_SETTING(duration), [](OV_Source& s, const Record& r) { s.setDuration(r.settings.duration, true); }},
    {[](const Record& a, const Record& b) {
         // The two numbers are compared, not their ratio: a stored 2/4 differs from a stored 1/2.
         return a.settings.beatDuration.numerator == b.settings.beatDuration.numerator
                && a.settings.beatDuration.denominator == b.settings.beatDuration.denominator;
     },
     [](OV_Source& s, const Record& r) { s.setBeatDuration(r.settings.beatDuration, true); }},
    {OV_SETTING(usesBeatDuration),
     [](OV_Source& s, const Record& r) { s.setUsesBeatDuration(r.settings.usesBeatDuration, true); }},
    {OV_SETTING(text), [](OV_Source& s, const Record& r) { s.setText(r.settings.text, true); }},
    {OV_SETTING(fontFamily), [](OV_Source& s, const Record& r) { s.setTextFontFamily(r.settings.fontFamily, true); }},
    {OV_SETTING(fontSize), [](OV_Source& s, const Record& r) { s.setTextFontSize(r.settings.fontSize, true); }},
    {OV_SETTING(horizontalAlignment),
     [](OV_Source& s, const Record& r) { s.setTextHorizontalAlignment(r.settings.horizontalAlignment, true); }},
    {OV_SETTING(resolution),
     [](OV_Source& s, const Record& r) {
         // A record without a resolution has nothing to give the setter, so the source keeps its
         // own.
         if (r.settings.resolution)
             s.setResolution(*r.settings.resolution, true);
     }},
    {OV_SETTING(streamOrDeviceName), writeStream},
};

#undef OV_SETTING

} // namespace

Record SourceSettingsEdit::recordOf(const OV_Source& source)
{
    // The values are matched to the members by position and must follow the order in which Record
    // declares them.
    return Record{source.name(), source.restartMode(), source.restartsWithSequence(), source.restartedSequence(),
                  source.settings()};
}

bool SourceSettingsEdit::same(const Record& a, const Record& b)
{
    for (const Field& f : fields)
        if (!f.same(a, b))
            return false;
    return true;
}

void SourceSettingsEdit::apply(OV_Source& source, const Record& record)
{
    // Read once, before the first write: each field is judged by what the source had then, not by
    // what an earlier setter made of it.
    const Record now = recordOf(source);
    for (const Field& f : fields)
        if (!f.same(now, record))
            f.write(source, record);
}

void SourceSettingsEdit::record(const std::function<void()>& run)
{
    end();
    // With the source gone the edit still runs, but there is nothing to record.
    if (!m_source) {
        run();
        return;
    }
    const Record before = recordOf(*m_source);
    run();
    push(before);
}

SourceSettingsEdit::SourceSettingsEdit(OV_Source* source)
    : m_source(source)
{
    // Without a stack the connection stays empty, and disconnecting it in the destructor does
    // nothing.
    if (UndoRedoStack::exists())
        m_stackWatch = QObject::connect(UndoRedoStack::instance(), &UndoRedoStack::stackChanged, [this] {
            // If a gesture began at volume 0.2 and an undo leaves 0.5, its step will start from
            // 0.5.
            if (m_before && m_source)
                m_before = recordOf(*m_source);
        });
}

SourceSettingsEdit::~SourceSettingsEdit()
{
    // The lambda holds this and was connected without a context object, so it would outlive the
    // editor if it were not cut here.
    QObject::disconnect(m_stackWatch);
}

void SourceSettingsEdit::within(const std::function<void()>& run)
{
    // The snapshot must precede the change, and later changes keep it: a volume dragged from 0.2
    // through 0.3 to 0.5 gives one step, 0.2 to 0.5.
    if (!m_before)
        begin();
    run();
}

void SourceSettingsEdit::begin()
{
    end();
    if (m_source)
        m_before = recordOf(*m_source);
}

void SourceSettingsEdit::end()
{
    if (!m_before)
        return;
    const Record before = *m_before;
    // Closed before the push, so that a stackChanged raised by it finds no open gesture to
    // restart.
    m_before.reset();
    push(before);
}

void SourceSettingsEdit::push(const Record& before)
{
    if (!m_source || !UndoRedoStack::exists())
        return;
    const Record after = recordOf(*m_source);
    if (same(before, after))
        return;
    SourceHost* const controller = m_source->controller();
    // A null controller gives an empty weak pointer, which counts as expired, so the step never
    // reaches through the null pointer.
    const std::weak_ptr<const void> alive = controller ? controller->lifetime() : std::weak_ptr<const void>();
    const MediaID id = m_source->mediaId();
    // Each step owns a copy of its record and finds the source by identifier, so it still works on
    // a source that was deleted and made again under the same one.
    auto write = [alive, controller, id](const Record& record) {
        return [alive, controller, id, record] {
            if (OV_Source* source = alive.expired() ? nullptr : controller->sourceById(id))
                apply(*source, record);
        };
    };
    UndoRedoStack::instance()->pushAction(UndoRedoLambdaAction::immediate(write(after), write(before)), true);
}

} // namespace OV2
