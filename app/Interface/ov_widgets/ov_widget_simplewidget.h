#pragma once

// A foldable section of an effect panel under a title bar whose click
// opens or folds it; the fold icon shows the state.

#include "app/Interface/ov_widgets/ov_foldablesection.h"

class OV_SettingsSectionTitleBar;

class OV_Widget_SimpleWidget : public OV_FoldableSection
{
    Q_OBJECT
public:
    explicit OV_Widget_SimpleWidget(QWidget* parent = nullptr);

    // Also the section's editor name; children get no part of it.
    void setTitle(const QString& title);
    QString title() const { return m_title; }

    QWidget* add3dRotation();
    QWidget* addCenter();
    QWidget* addDrawSnake();
    QWidget* addFillDirection(const QString& label, int mode, int angle1, int angle2);
    QWidget* addNumber(const QString& label, bool multiplierEnabled, int minimum, int maximum, int value,
                       int multiplierMinimum, int multiplierMaximum, int multiplier);
    QWidget* addSensRotation();
    QWidget* addThreeChoices(const QString& label, const QString& textLeft, const QString& textMiddle,
                             const QString& textRight);

    OV_SettingsSectionTitleBar* titleBar() const { return m_titleBar; }

signals:
    // True when the editors were shown.
    void foldOrUnfold(bool);
    // Part of the section's interface; the section itself never emits it
    // and tells of its folding through foldOrUnfold.
    void isUnfolded(bool);

public slots:
    void emitValue() { emit valueChanged(); }
    void hideOrShowSettings() { toggleSettings(); }

protected:
    void showFoldState(bool folded) override;
    void reportFold(bool unfolded) override { emit foldOrUnfold(unfolded); }

private:
    OV_SettingsSectionTitleBar* m_titleBar = nullptr;
    QString m_title;
};
