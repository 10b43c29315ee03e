#pragma once

// A label and three adjacent buttons of which one is checked (left, middle,
// right); a button without text is hidden, so it also serves as a two-way
// switch. A click that moves the check is one edit; setters only change.

#include "app/Interface/ov_widgets/abstractvaluedinterface.h"

#include <QString>
#include <QWidget>
#include <QStringList>

class QLabel;

namespace OV2 {
class LearnablePushButton;
} // namespace OV2

enum ThreeChoice { Left = 0, Middle = 1, Right = 2 };

class OV_Widget_ToggleThreeChoices : public QWidget, public AbstractValuedInterface<ThreeChoice>
{
    Q_OBJECT
public:
    explicit OV_Widget_ToggleThreeChoices(QWidget* parent = nullptr);

    ThreeChoice value() const override;
    // Checks the choice's button; emits valueChanged, no edit.
    void setValue(ThreeChoice choice) override;
    // An empty label hides it.
    void setLabel(const QString& label);
    // A button without text is hidden.
    void setTexts(const QString& left, const QString& middle, const QString& right);
    // Every button with a text answers controllers under "<prefix> / <text>".
    void setLearnableNames(const QString& prefix, bool withOscAddress);
    // The names setLearnableNames registers for the buttons' texts, in their
    // order (none for an empty text).
    static QStringList commandNames(const QString& prefix, const QStringList& texts);

    OV2::LearnablePushButton* button(ThreeChoice choice) const;

signals:
    void valueChanged();
    void valueEdited(int oldValue, int newValue);

private slots:
    // Every toggle of a button, also of the one being unchecked, shows the
    // sender's choice (the guard stops the toggles that showing causes).
    void onToggled();
    // A click that changed the choice since the button was pressed is the
    // operator's edit; a click on the checked button is none.
    void onClicked();

private:
    QLabel* m_label = nullptr;
    OV2::LearnablePushButton* m_buttons[3] = {};
    bool m_busy = false;
    ThreeChoice m_previousValue = Left;
    QString m_learnablePrefix;
};
