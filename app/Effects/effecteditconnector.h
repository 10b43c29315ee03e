#pragma once

// Finished edits of an effect editor as undo steps. An editor shows every
// intermediate value through its panel's own slots (which set the selected
// group and record nothing); when the user finishes an edit it emits its
// Edited signal with the value before and after. connectEffectEdited turns
// that pair into one undo step of the selected group, pushed as already
// done; its undo and redo set the old or the new value through the setter
// the panel gave for that control and, when that group is still the
// selected group of the edited sequence, bring the editor back in line.
//
// What differs per editor class (its signal, its value type, how its
// display is set) is one EffectEditTraits specialisation beside the editor:
//
//   template<> struct EffectEditTraits<MyEditor> {
//       using Value = float;
//       static constexpr auto signal = &MyEditor::valueEdited;   // (before, after)
//       static void refresh(MyEditor& editor, Value v) { editor.setValue(v); }
//   };
//
// An editor with several Edited signals (the animable editors: value, range
// ends, timing...) has one specialisation per signal, told apart by a tag
// type: EffectEditTraits<MyEditor, EditLfoMin>, connected with
// connectEffectEdited<MyEditor, EditLfoMin>(...). A signal that carries only
// the new state of a switch (bool) records the opposite state as before.
//
// A completion-form setter (the mode selectors) also takes a completion it
// must call exactly once; the editor is refreshed when it does. GUI thread.

#include "app/Groups/groupcontent.h"
#include "app/Groups/groupeffectsbackend.h"
#include "app/sequences/sequencemanager.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <utility>

namespace OV2 {

template<class Editor, class Tag = void>
struct EffectEditTraits;

template<class Value>
using EffectSetter = std::function<void(GroupEffectsBackend&, Value)>;
template<class Value>
using EffectSetterWithCompletion = std::function<void(GroupEffectsBackend&, Value, const std::function<void()>&)>;

// Runs the editor refresh when the group is the selected group of the
// edited sequence, then the completion in every case. The refresh flag is
// carried for the panels; it is not read here.
void runEffectEditOnGroup(OV_GroupContent& group, bool* refreshing, const std::function<void()>& refresh,
                          const std::function<void()>& done);

namespace detail {

template<class Editor, class Tag, class Value>
std::function<void()> editorRefresh(const QPointer<Editor>& editor, const Value& value)
{
    return [editor, value] {
        if (editor)
            EffectEditTraits<Editor, Tag>::refresh(*editor, value);
    };
}

// Records (before, after) on the selected group; nothing without one.
template<class Value, class Step>
void recordEdit(Step makeStep, Value before, Value after)
{
    if (!SequenceManager::exists())
        return;
    SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& group) {
        group.pushEffectsUndoAction(makeStep(after), makeStep(before), true);
    });
}

// The Edited signal, (before, after) or the new state of a switch alone.
template<class Sender, class Value, class Record>
void connectEditSignal(Sender* editor, void (Sender::*signal)(Value, Value), Record record)
{
    QObject::connect(editor, signal, QCoreApplication::instance(),
                     [record](Value before, Value after) { record(before, after); });
}
template<class Sender, class Record>
void connectEditSignal(Sender* editor, void (Sender::*signal)(bool), Record record)
{
    QObject::connect(editor, signal, QCoreApplication::instance(), [record](bool after) { record(!after, after); });
}

} // namespace detail

// Direct form: the setter returns once the value is set.
template<class Editor, class Tag = void>
void connectEffectEdited(Editor* editor, bool* refreshing,
                         const EffectSetter<typename EffectEditTraits<Editor, Tag>::Value>& setter)
{
    using Traits = EffectEditTraits<Editor, Tag>;
    using Value = typename Traits::Value;
    const QPointer<Editor> guarded(editor);
    auto makeStep = [setter, guarded, refreshing](Value value) {
        return [setter, guarded, refreshing, value](OV_GroupContent& group, std::function<void()> done) {
            if (GroupEffectsBackend* effects = group.groupEffectsBackend())
                setter(*effects, value);
            runEffectEditOnGroup(group, refreshing, detail::editorRefresh<Editor, Tag>(guarded, value), done);
        };
    };
    detail::connectEditSignal(editor, Traits::signal,
                              [makeStep](Value before, Value after) { detail::recordEdit(makeStep, before, after); });
}

// Completion form: the editor is refreshed when the setter completes.
template<class Editor, class Tag = void>
void connectEffectEdited(Editor* editor, bool* refreshing,
                         const EffectSetterWithCompletion<typename EffectEditTraits<Editor, Tag>::Value>& setter)
{
    using Traits = EffectEditTraits<Editor, Tag>;
    using Value = typename Traits::Value;
    const QPointer<Editor> guarded(editor);
    auto makeStep = [setter, guarded, refreshing](Value value) {
        return [setter, guarded, refreshing, value](OV_GroupContent& group, std::function<void()> done) {
            GroupEffectsBackend* effects = group.groupEffectsBackend();
            if (!effects) {
                done();
                return;
            }
            OV_GroupContent* target = &group;
            setter(*effects, value, [target, refreshing, guarded, value, done] {
                runEffectEditOnGroup(*target, refreshing, detail::editorRefresh<Editor, Tag>(guarded, value), done);
            });
        };
    };
    detail::connectEditSignal(editor, Traits::signal,
                              [makeStep](Value before, Value after) { detail::recordEdit(makeStep, before, after); });
}

// Any Edited pair of any editor, for editors with more than the one signal
// of their traits (an animable editor's range ends, timing and phase): one
// step pushed as already done; redo sets after, undo before, each through
// the setter, and refresh shows the applied value on the editor when the
// group is still the selected one. Nothing without a selected group.
template<class Editor, class Value>
void recordEffectEdit(Editor* editor, bool* refreshing, const EffectSetter<Value>& setter,
                      const std::function<void(Editor&, Value)>& refresh, Value before, Value after)
{
    const QPointer<Editor> guarded(editor);
    auto makeStep = [setter, refresh, guarded, refreshing](Value value) {
        return [setter, refresh, guarded, refreshing, value](OV_GroupContent& group, std::function<void()> done) {
            if (GroupEffectsBackend* effects = group.groupEffectsBackend())
                setter(*effects, value);
            runEffectEditOnGroup(
                group, refreshing,
                [refresh, guarded, value] {
                    if (guarded && refresh)
                        refresh(*guarded, value);
                },
                done);
        };
    };
    detail::recordEdit(makeStep, before, after);
}

} // namespace OV2
