#pragma once

// The rows of the widget-based shader-parameter panel: a name label and the
// editor of one ISF input's kind. A row keeps its own copy of the input's
// value, is loaded from the input's animable parameter, and reports each of
// the operator's changes as a signal carrying the input's name, and the end
// of each of the operator's edits (a slider let go, a number typed, a pick)
// with editFinished, once the edit's last change is reported. Rows with a
// control a controller can drive carry its learnable name, the panel's
// prefix followed by the row's suffix.
//
// Kinds: Float 0, Bool 2, Color 3, Point 4, Event 5, Long 6, Info 7.

#include "src/core/base/anyvalue.h"
#include "src/core/base/coordinates.h"

#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class OV_Widget_ColorDisplay;
class OV_Widget_PointSelector;
class OV_Widget_SlidersMode;

namespace OV2 {
class AnimableParameterBase;
class LearnableCheckBox;
class LearnableComboBox;
class LearnablePushButton;
struct ISFInputValue;
} // namespace OV2

class OV_ShaderUniform : public QWidget
{
    Q_OBJECT

public:
    enum Kind { Float = 0, Bool = 2, Color = 3, Point = 4, Event = 5, Long = 6, Info = 7 };

    int rowKind() const { return m_rowKind; }
    virtual void setLabel(const QString& label);
    QString label() const { return m_labelText; }
    virtual void setParameter(const OV2::AnimableParameterBase& parameter) = 0;
    void setUniformName(const QString& name) { m_uniformName = name; }
    QString uniformName() const { return m_uniformName; }
    const OV2::AnyValue& value() const { return m_value; }

    // "<prefix> / <suffix>", the suffix alone for an empty prefix; empty
    // for rows without a learnable control. The first name registers the
    // row's control with the controllers, a later one renames it (its
    // bindings follow).
    QString learnableName() const { return m_learnableName; }
    virtual void setLearnableName(const QString& prefix);
    void renameLearnable(const QString& prefix) { setLearnableName(prefix); }

signals:
    void valueHasChanged(QString name, OV2::AnyValue val);
    void lfoRangeHasChanged(QString name, OV2::AnyValue min, OV2::AnyValue max);
    void lfoAnimTypeHasChanged(QString name, int animType);
    void lfoTempoMultiplierHasChanged(QString name, float multiplier);
    void lfoFrequencyHasChanged(QString name, float freq);
    void lfoPhaseHasChanged(QString name, float phase);
    void lfoSpeedOrTempoModeHasChanged(QString name, bool speedOrTempo);
    void invertAudioInterpolatorChanged(QString name, bool invert);
    void editFinished(QString name);

protected:
    OV_ShaderUniform(int rowKind, const char* objectName, QString learnableSuffix, QWidget* parent);
    // The control a controller drives under the learnable name, registered
    // under its first name; rows without one register nothing.
    virtual void registerLearnable(const QString&) {}
    virtual void renameRegisteredLearnable(const QString&) {}
    // Tells editFinished on the event loop's next pass: an editor may
    // report an edit's end before its last change (a typed number does).
    void finishEdit();
    QLabel* m_label = nullptr;
    OV2::AnyValue m_value;

private:
    int m_rowKind;
    QString m_labelText;
    QString m_uniformName;
    QString m_learnableSuffix;
    QString m_learnableName;
    bool m_registered = false;
};

// A float on its input's range, edited by the animable value editor in
// positions 0..100 of the range: a fixed value, an LFO between two ends at
// a speed or a tempo multiplier, or an audio band. Every change the
// operator makes is reported in uniform units; loading reports nothing.
// The editor's number boxes show the values in uniform units.
// The editor's controls are learnable under the row's prefix.
class OV_ShaderUniformFloat : public OV_ShaderUniform
{
    Q_OBJECT

public:
    OV_ShaderUniformFloat(QWidget* parent, float minimum, float maximum, float value);
    void setRange(float minimum, float maximum);
    // In uniform units.
    void setValue(float x);
    void setLfoMin(float x);
    void setLfoMax(float x);
    void setParameter(const OV2::AnimableParameterBase& parameter) override;
    void setLabel(const QString& label) override;
    // The first call registers the editor's controls, later calls rename them.
    void setLearnableName(const QString& prefix) override;

    int valuePosition() const;
    int lowPosition() const;
    int highPosition() const;
    int animationMode() const;
    OV_Widget_SlidersMode* editor() const { return m_editor; }
    QSlider* valueSlider() const;
    QComboBox* modeBox() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    float positionOf(float x) const;
    float unitsOf(float position) const;
    void onValuesChanged();
    void elideLabel();

    bool m_updating = false;
    bool m_registered = false;
    float m_minimum;
    float m_maximum;
    OV_Widget_SlidersMode* m_editor = nullptr;
};

class OV_ShaderUniformBool : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformBool(QWidget* parent);
    void setParameter(const OV2::AnimableParameterBase& parameter) override;
    QCheckBox* checkBox() const;

protected:
    void registerLearnable(const QString& name) override;
    void renameRegisteredLearnable(const QString& name) override;

private slots:
    // The box's new state is the input's new value.
    void onStateChanged(int state);

private:
    OV2::LearnableCheckBox* m_box = nullptr;
};

class OV_ShaderUniformColor : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformColor(QWidget* parent);
    void setParameter(const OV2::AnimableParameterBase& parameter) override;
    OV_Widget_ColorDisplay* display() const { return m_display; }

private slots:
    // The display's colour is the input's new value (each step of the
    // picker); the picker's closing ends the edit.
    void onColorChanged();

private:
    OV_Widget_ColorDisplay* m_display = nullptr;
};

class OV_ShaderUniformEvent : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformEvent(QWidget* parent);
    void setParameter(const OV2::AnimableParameterBase&) override {}
    QPushButton* button() const;

protected:
    void registerLearnable(const QString& name) override;
    void renameRegisteredLearnable(const QString& name) override;

private slots:
    // A release of the trigger button fires the event.
    void on_pb_uniformEvent_released();

private:
    OV2::LearnablePushButton* m_button = nullptr;
};

class OV_ShaderUniformLong : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformLong(QWidget* parent);
    void setEntries(const std::vector<std::pair<std::string, OV2::ISFInputValue>>& values);
    void setParameter(const OV2::AnimableParameterBase& parameter) override;
    QComboBox* comboBox() const;

protected:
    void registerLearnable(const QString& name) override;
    void renameRegisteredLearnable(const QString& name) override;

private slots:
    // The chosen label's value is the input's new value.
    void onCurrentIndexChanged(int index);

private:
    OV2::LearnableComboBox* m_box = nullptr;
};

class OV_ShaderUniformPoint : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformPoint(QWidget* parent);
    void setParameter(const OV2::AnimableParameterBase& parameter) override;
    OV_Widget_PointSelector* selector() const { return m_selector; }

protected:
    // The release of the pad ends the edit: a press, a drag and the
    // release are one edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The pad's point, in the parameter's units, is the input's new value.
    void onPtSelectChanged(OV2::Coordinates*);

private:
    OV_Widget_PointSelector* m_selector = nullptr;
};

class OV_ShaderUniformInfo : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformInfo(QWidget* parent);
    void setParameter(const OV2::AnimableParameterBase&) override {}
    void setText(const QString& text);
    QString text() const;
    void setButtonsVisible(bool visible);
    QPushButton* randomButton() const { return m_random; }
    QPushButton* presetsButton() const { return m_presets; }

signals:
    void presetsButtonClicked();
    void randomButtonClicked();

private:
    QLabel* m_info = nullptr;
    QPushButton* m_random = nullptr;
    QPushButton* m_presets = nullptr;
};
