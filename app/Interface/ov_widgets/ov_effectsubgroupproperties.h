#pragma once

// The base of the effect-parameter editors: one change signal for any of
// its controls, and a wheel filter so that a wheel turned over a slider, or
// over a spin box without the keyboard focus, leaves the control alone and
// scrolls the panel that holds the editor.

#include <QString>
#include <QWidget>

#include <list>

class OV_EffectSubGroupProperties : public QWidget
{
    Q_OBJECT
public:
    explicit OV_EffectSubGroupProperties(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The editor's state as integers (check states 0 or 1, colour channels).
    virtual std::list<int> values() { return {}; }
    // Connects the controls' signals; each editor's constructor calls it once.
    virtual void connectControls() {}
    // The controls back to their default state.
    virtual void reset() {}
    // The mode selectors write the checked mode's name into their title.
    virtual void updateModeTitle() {}

    QString editorName() const { return m_editorName; }

    // A wheel over a slider, or over an unfocused spin box or combo box, is
    // left to the enclosing panel.
    static bool isWheelForPanel(QObject* watched, QEvent* event);

public slots:
    void parameterChanged() { emit valueChanged(); }
    void closeChildsWidgets() {}

signals:
    void valueChanged();

protected:
    QString m_editorName;
};
