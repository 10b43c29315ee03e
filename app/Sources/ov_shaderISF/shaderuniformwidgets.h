#pragma once

// The rows of the widget-based shader-parameter panel: a name label and the
// editor of one ISF input's kind. A row keeps its own copy of the input's
// value, is loaded from the input's animable parameter, and reports each of
// the operator's changes as a signal carrying the input's name, and the end
// of each of the operator's edits (a slider let go, a number typed, a pick)
// to its edit-finished handler, once the edit's last change is reported.
// The signals carry the value by reference and reach their receivers only
// through direct connections (neither value type is a metatype). Rows with a
// control a controller can drive carry its learnable name, the panel's
// prefix followed by the row's suffix.
//
// Kinds: Float 0, Image 1, Bool 2, Color 3, Point 4, Event 5, Long 6, Info 7.

#include "src/core/base/anyvalue.h"
#include "src/core/base/coordinates.h"
#include "src/ressource/animableparameterblueprint.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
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
    enum Kind { Float = 0, Image = 1, Bool = 2, Color = 3, Point = 4, Event = 5, Long = 6, Info = 7 };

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

    // Called with the input's name at the end of each of the operator's
    // edits; none by default.
    using EditFinished = std::function<void(const QString& name)>;
    void setEditFinishedHandler(EditFinished handler) { m_editFinished = std::move(handler); }

signals:
    void valueHasChanged(const QString& name, const linb::any& val);
    void lfoRangeHasChanged(const QString& name, const linb::any& min, const linb::any& max);
    void lfoAnimTypeHasChanged(const QString& name, OV2::ParameterAnimationType animType);
    void lfoTempoMultiplierHasChanged(const QString& name, float multiplier);
    void lfoFrequencyHasChanged(const QString& name, float freq);
    void lfoPhaseHasChanged(const QString& name, float phase);
    void lfoSpeedOrTempoModeHasChanged(const QString& name, bool speedOrTempo);
    void invertAudioInterpolatorChanged(const QString& name, bool invert);

protected:
    OV_ShaderUniform(int rowKind, const char* objectName, QString learnableSuffix, QWidget* parent);
    // The control a controller drives under the learnable name, registered
    // under its first name; rows without one register nothing.
    virtual void registerLearnable(const QString&) {}
    virtual void renameRegisteredLearnable(const QString&) {}
    // Tells the edit-finished handler on the event loop's next pass: an
    // editor may report an edit's end before its last change (a typed
    // number does).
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
    EditFinished m_editFinished;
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

private slots:
    // The editor's value or range moved: the value in uniform units while
    // fixed, else the animated range. Each reports nothing while the row
    // loads itself.
    void onValuesChanged();
    void onParameterAnimationModeChanged(int mode);
    void onTempoMultiplierChanged(float multiplier);
    // Hertz.
    void onFrequencyChanged(float freq);
    // Cycles.
    void onPhaseChanged(float freq);
    // True for speed, false for tempo.
    void onSpeedOrTempoModeChanged(bool speedOrTempo);
    // Reports the editor's invert box.
    void onInvertAudioInterpolatorChanged();

private:
    float positionOf(float x) const;
    float unitsOf(float position) const;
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

// An image input: a media file, a camera or a shared-texture sender, picked
// from the menu of the choose button. The owner answers the ask signals
// (on a direct connection) with setLiveCamList and setSpoutSenderList
// before the list pops up. The value reported is the file's path (a
// QString), the camera's index (an int) or the sender's name (a QString).
// The panel builds no row for image inputs.
class OV_ShaderUniformImage : public OV_ShaderUniform
{
    Q_OBJECT
public:
    explicit OV_ShaderUniformImage(QWidget* parent);
    void setParameter(const OV2::AnimableParameterBase&) override {}
    void setLiveCamList(const QStringList& cameras) { m_cameras = cameras; }
    void setSpoutSenderList(const QStringList& senders) { m_senders = senders; }
    // The file, camera or sender shown (a file by its last path segment).
    QString imageName() const;
    QPushButton* chooseButton() const { return m_choose; }
    QMenu* inputMenu() const { return m_menu; }
    QMenu* listMenu() const { return m_list; }
    // The folder the file dialog opens in: the last file's, at first the
    // user's documents folder ("/" when there is none).
    QString startFolder() const { return m_startFolder; }

    // Asks for the file to open in that folder with that filter; empty
    // when cancelled. By default the program's file dialog.
    using FilePrompt = std::function<QString(QWidget* parent, const QString& folder, const QString& filter)>;
    static void setFilePrompt(FilePrompt prompt);

signals:
    void askLiveCamList();
    void askSpoutSyphonList();

public slots:
    // File, camera or sender, under the choose button.
    void showMenuInputShader();
    // -1 asks for a file; else the camera of that index in the list.
    void chooseImgUniform(int webcamId = -1);
    void chooseSpoutSyphon(int spoutSyphonId);
    // Ask the owner for the list, then pop it up under the choose button.
    void getLiveCamList();
    void getSpoutSenderList();

private:
    void popUpList(const QStringList& entries, bool cameras);

    QLabel* m_name = nullptr;
    QPushButton* m_choose = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_list = nullptr;
    QStringList m_cameras;
    QStringList m_senders;
    QString m_startFolder;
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
