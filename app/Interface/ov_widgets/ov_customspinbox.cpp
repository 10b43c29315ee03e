#include "app/Interface/ov_widgets/ov_customspinbox.h"

#include "app/Interface/ov_widgets/lineedit.h"
#include "app/windowservices.h"

#include <QMainWindow>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QRegularExpressionValidator>

#include <cmath>

namespace OV2 {

namespace {

// Shared by every spin box for the whole run: an optional sign and digits,
// and with decimals one point or comma followed by digits.
QRegularExpressionValidator& integerValidator()
{
    static QRegularExpressionValidator validator(QRegularExpression(QStringLiteral("^([+-])?[0-9]+$")));
    return validator;
}

QRegularExpressionValidator& decimalValidator()
{
    static QRegularExpressionValidator validator(QRegularExpression(QStringLiteral("^([+-])?[0-9]+([\\.,][0-9]*)?$")));
    return validator;
}

// The default locale without group separators, made again only when the
// default changes: a box shows a number on every change of its value.
const QLocale& numberLocale()
{
    static thread_local QLocale base;
    static thread_local QLocale shown = [] {
        QLocale l;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    const QLocale current;
    if (current != base) {
        base = current;
        shown = current;
        shown.setNumberOptions(QLocale::OmitGroupSeparator);
    }
    return shown;
}

int roundedHalfAway(float value)
{
    return int(std::lround(value));
}

} // namespace

OV_CustomSpinBox::OV_CustomSpinBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setValidator(&integerValidator());
    showValue();
    connect(lineEdit(), &QLineEdit::editingFinished, this, &OV_CustomSpinBox::onEditingFinished);
    // Return confirms and gives the keyboard back to the main window, so that
    // its shortcuts work again at once.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (OV2::WindowServices* window = OV2::WindowServices::existing())
            window->widget()->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
        setTextInputActive(false);
    });
}

void OV_CustomSpinBox::setShownScale(float offset, float factor)
{
    if (factor == 0.0f || (offset == m_shownOffset && factor == m_shownFactor))
        return;
    m_shownOffset = offset;
    m_shownFactor = factor;
    showValue();
}

QString OV_CustomSpinBox::textFromValue(float value) const
{
    const double number = double(m_shownOffset) + double(m_shownFactor) * double(value);
    int shown = 0;
    if (m_decimals >= 1 && std::fabs(number - std::round(number)) >= std::pow(10.0, -(m_decimals + 1)))
        shown = m_decimals;
    return m_prefix + numberLocale().toString(number, 'f', shown) + m_suffix;
}

void OV_CustomSpinBox::showValue()
{
    // Setting a line edit's text lays it out at once, the dearest part of a
    // value change. A box inside a hidden widget (another page, a folded
    // section: the editors that follow a moved one mostly are) lays its
    // text out when it shows; a box on its own shows its text at once.
    if (!isVisible() && !isWindow()) {
        m_textStale = true;
        return;
    }
    // A shown box nobody types into lays its text out once per turn of the
    // event loop, before it paints: values that come in bursts (a moved
    // editor's group, a controller's messages) are laid out once.
    if (isVisible() && !hasFocus()) {
        m_textStale = true;
        if (!m_textPosted) {
            m_textPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_textPosted = false;
                    if (m_textStale)
                        layOutText();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    layOutText();
}

void OV_CustomSpinBox::layOutText()
{
    m_textStale = false;
    QLineEdit* edit = lineEdit();
    const QString shown = textFromValue(m_value);
    if (shown == edit->text())
        return;
    // The text is the value's own: the typing validator and the spin box's
    // reading of typed text have nothing to check.
    const QValidator* validator = edit->validator();
    edit->setValidator(nullptr);
    {
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
    edit->setValidator(validator);
}

QString OV_CustomSpinBox::text() const
{
    if (m_textStale && isVisible())
        const_cast<OV_CustomSpinBox*>(this)->layOutText();
    return QAbstractSpinBox::text();
}

void OV_CustomSpinBox::showEvent(QShowEvent* event)
{
    if (m_textStale)
        layOutText();
    QAbstractSpinBox::showEvent(event);
}

// The box paints before its line edit: a picture taken before the queued
// turn (a grab) shows the value too.
void OV_CustomSpinBox::paintEvent(QPaintEvent* event)
{
    if (m_textStale)
        layOutText();
    QAbstractSpinBox::paintEvent(event);
}

float OV_CustomSpinBox::clamped(float value) const
{
    return std::max(std::min(value, m_maximum), m_minimum);
}

void OV_CustomSpinBox::setValue(float value)
{
    if (value == m_value || value < m_minimum || value > m_maximum)
        return;
    m_value = value;
    showValue();
    emit valueChanged(m_value);
    emit valueChanged_int(roundedHalfAway(m_value));
}

void OV_CustomSpinBox::setValue_int(int value)
{
    setValue(float(value));
}

void OV_CustomSpinBox::clampIntoRange()
{
    if (m_value >= m_minimum && m_value <= m_maximum)
        return;
    m_value = clamped(m_value);
    showValue();
    emit valueChanged(m_value);
    emit valueChanged_int(int(m_value));
}

void OV_CustomSpinBox::setMinimum(float minimum)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    emit minimumChanged(m_minimum);
    clampIntoRange();
}

void OV_CustomSpinBox::setMaximum(float maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    emit maximumChanged(m_maximum);
    clampIntoRange();
}

void OV_CustomSpinBox::setDecimals(int decimals)
{
    if (decimals == m_decimals || decimals < 0)
        return;
    m_decimals = decimals;
    lineEdit()->setValidator(m_decimals != 0 ? &decimalValidator() : &integerValidator());
    showValue();
    emit decimalsChanged(m_decimals);
}

void OV_CustomSpinBox::setPrefix(const QString& prefix)
{
    if (prefix == m_prefix)
        return;
    m_prefix = prefix;
    showValue();
    emit prefixChanged(m_prefix);
}

void OV_CustomSpinBox::setSuffix(const QString& suffix)
{
    if (suffix == m_suffix)
        return;
    m_suffix = suffix;
    showValue();
    emit suffixChanged(m_suffix);
}

void OV_CustomSpinBox::setSingleStep(float step)
{
    if (step == m_singleStep)
        return;
    m_singleStep = step;
    emit singleStepChanged(m_singleStep);
}

void OV_CustomSpinBox::stepBy(int steps)
{
    if (steps == 0)
        return;
    const float old = m_value;
    m_value = clamped(m_value + float(steps) * m_singleStep);
    showValue();
    emit valueEdited(old, m_value);
    emit valueChanged(m_value);
    emit valueChanged_int(roundedHalfAway(m_value));
}

QAbstractSpinBox::StepEnabled OV_CustomSpinBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (m_value < m_maximum)
        enabled |= StepUpEnabled;
    if (m_value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void OV_CustomSpinBox::onEditingFinished()
{
    QString text = lineEdit()->text();
    // The value's own text, untouched: read back through a scale it could
    // come out a hair away from the value.
    if (text == textFromValue(m_value))
        return;
    if (!m_prefix.isEmpty())
        text.remove(m_prefix);
    if (!m_suffix.isEmpty())
        text.remove(m_suffix);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const float typed = clamped(float((double(text.trimmed().toFloat()) - m_shownOffset) / m_shownFactor));
    if (typed == m_value)
        return;
    const float old = m_value;
    m_value = typed;
    showValue();
    emit valueEdited(old, m_value);
    emit valueChanged(m_value);
    emit valueChanged_int(roundedHalfAway(m_value));
}

void OV_CustomSpinBox::focusInEvent(QFocusEvent* event)
{
    // Typing starts from the value's text.
    if (m_textStale)
        layOutText();
    setTextInputActive(true);
    QAbstractSpinBox::focusInEvent(event);
}

void OV_CustomSpinBox::focusOutEvent(QFocusEvent* event)
{
    setTextInputActive(false);
    QAbstractSpinBox::focusOutEvent(event);
}

} // namespace OV2
