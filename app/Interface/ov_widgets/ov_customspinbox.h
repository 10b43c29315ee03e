#pragma once

// The program's numeric field: a single-precision float with a prefix, a
// suffix, a number of decimals, a step and a range. Whole values show
// without decimals, a point or a comma is read as the decimal separator,
// and the operator's edits (typing, stepping) are told apart from changes
// made by code: both emit valueChanged, only edits emit valueEdited with the
// old and the new value. While it has the keyboard, the single-key
// shortcuts are off.

#include <QAbstractSpinBox>
#include <QString>

namespace OV2 {

class OV_CustomSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY prefixChanged FINAL)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY suffixChanged FINAL)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged FINAL)
    Q_PROPERTY(float singleStep READ singleStep WRITE setSingleStep NOTIFY singleStepChanged FINAL)
    Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(float minimum READ minimum WRITE setMinimum NOTIFY minimumChanged FINAL)
    Q_PROPERTY(float maximum READ maximum WRITE setMaximum NOTIFY maximumChanged FINAL)

public:
    explicit OV_CustomSpinBox(QWidget* parent = nullptr);

    QString prefix() const { return m_prefix; }
    QString suffix() const { return m_suffix; }
    int decimals() const { return m_decimals; }
    float singleStep() const { return m_singleStep; }
    float value() const { return m_value; }
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }

    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    // Negative counts are ignored.
    void setDecimals(int decimals);
    void setSingleStep(float step);
    // The value stays; when it falls outside, it is clamped (no edit).
    void setMinimum(float minimum);
    void setMaximum(float maximum);

    // The number the text shows for a value is offset + factor x value, and
    // typed text is read back the same way: a box holding a share of a range
    // shows the value it stands for. By default the value itself; a factor
    // of 0 is ignored.
    void setShownScale(float offset, float factor);

    // Prefix, number and suffix: the number shown for the value with the
    // decimals when its fraction shows at that precision, else as a whole
    // number, with the system locale's decimal separator.
    QString textFromValue(float value) const;
    // The text shown, laid out first when a value change is waiting for it.
    QString text() const;

    void stepBy(int steps) override;

public slots:
    // A value equal to the current one or outside the range is ignored.
    void setValue(float value);
    void setValue_int(int value);

signals:
    void prefixChanged(QString prefix);
    void suffixChanged(QString suffix);
    void decimalsChanged(int decimals);
    void singleStepChanged(float singleStep);
    void valueChanged(float value);
    void valueChanged_int(int value);
    void valueEdited(float oldValue, float newValue);
    void minimumChanged(float min);
    void maximumChanged(float maximum);

protected:
    StepEnabled stepEnabled() const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onEditingFinished();

private:
    void showValue();
    void layOutText();
    float clamped(float value) const;
    // After a change the range forced on the value.
    void clampIntoRange();

    QString m_prefix;
    QString m_suffix;
    int m_decimals = 0;
    float m_value = 50.0f;
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    float m_singleStep = 1.0f;
    float m_shownOffset = 0.0f;
    float m_shownFactor = 1.0f;
    // The value changed since the text was laid out: a hidden box lays it
    // out when it shows, a shown one at the turn of the event loop queued
    // (m_textPosted) or when its text is read.
    bool m_textStale = false;
    bool m_textPosted = false;
};

} // namespace OV2
