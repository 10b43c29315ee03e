#pragma once

// What the foldable sections of the effect panels share: a head above a
// frame of editors that folds, folded at first; the factories that append
// an editor to the frame, set it up from their arguments and return it.
// The panel then names and connects the editor itself. Each section
// declares its own signals and slots (foldOrUnfold(bool), emitValue(),
// hideOrShowSettings()), which the panels connect by signature; this base
// holds no meta-object of its own, so a section's meta-object follows the
// editor base directly.

#include "app/Interface/ov_widgets/ov_effectsubgroupproperties.h"

#include <QString>

class QFrame;
class QVBoxLayout;

class OV_FoldableSection : public OV_EffectSubGroupProperties
{
public:
    // Shows or hides the editors; reported only when the state changes.
    void setUnfolded(bool unfolded);
    bool isFolded() const;

    QWidget* addPhase();
    QWidget* addSlidersMode(int minimum, int maximum, int value, int lfoMinimum, int lfoMaximum);
    QWidget* addTextToggle(const QString& label, const QString& textLeft, const QString& textRight);

    QFrame* settingsFrame() const { return m_settings; }

    // The section of this widget, or null when it is another kind.
    static OV_FoldableSection* of(QObject* object) { return dynamic_cast<OV_FoldableSection*>(object); }

protected:
    explicit OV_FoldableSection(QWidget* parent);

    // Opens a folded section, folds an open one; nothing while the section
    // itself is out of sight.
    void toggleSettings();
    // Tells of a change of state: true when the editors were shown.
    virtual void reportFold(bool unfolded) = 0;

    // The head's box (height 33) around the given head widget, and the
    // folding frame, both children of parent; the frame starts hidden.
    QWidget* buildHead(QWidget* parent, const char* layoutName, QWidget* headWidget);
    QFrame* buildSettingsFrame(QWidget* parent);
    // The head shows the state.
    virtual void showFoldState(bool folded) = 0;

    template<class Editor>
    Editor* append()
    {
        auto* editor = new Editor(this);
        appendEditor(editor);
        return editor;
    }
    void appendEditor(QWidget* editor);

private:
    void fold(bool folded);

    QFrame* m_settings = nullptr;
    QVBoxLayout* m_settingsLayout = nullptr;
};
