#pragma once

// The head of the effects panel: the effect family's name, the active
// group's colour and name (following its renames), a dice button that
// randomizes the group's effects and a lightning button that opens the
// group-effects presets menu; each button's tooltip shows after the mouse
// rests 500 ms on it. Below lies an add-shader row, hidden at first.

#include <QMetaObject>
#include <QWidget>

class OV_GroupContent;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace OV2 {
class LearnablePushButton;
}

class OV_GroupLabel : public QWidget
{
    Q_OBJECT

public:
    explicit OV_GroupLabel(QWidget* parent = nullptr);
    ~OV_GroupLabel() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool isRandomizing() const { return m_randomizing; }
    QLabel* groupLabel() const;
    QLabel* effectGroupName() const;
    QPushButton* colorSwatch() const;
    OV2::LearnablePushButton* randomButton() const;
    QPushButton* presetsButton() const;
    QComboBox* addShaderBox() const;
    QFrame* addShaderFrame() const;
    // The post-shader number of an add-shader entry, -1 for another text.
    static int shaderNumber(const QString& text);

signals:
    void hideShowAllShaders(bool checked);
    void shaderAdded(int);

public slots:
    void highlightGroup(const OV_GroupContent* group);
    void setTypeEffectName(QString name);
    void onPbPresetsClicked(bool checked);
    void onPbRandomClicked(bool checked);

private slots:
    void on_add_shader_currentIndexChanged(const QString& arg1);

private:
    struct Ui;
    Ui* m_ui = nullptr;
    QMetaObject::Connection m_nameConnection;
    bool m_randomizing = false;
    QTimer* m_randomTooltipTimer = nullptr;
    QTimer* m_presetsTooltipTimer = nullptr;
};
