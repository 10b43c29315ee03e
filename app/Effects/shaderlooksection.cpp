#include "app/Effects/shaderlooksection.h"

#include "app/Effects/shaderlookparameters.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_widget_color.h"
#include "app/Interface/ov_widgets/ov_widget_simplewidget.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace OV2 {

namespace {

const char* const kSectionStyle =
    "QLabel[lookValue=\"true\"] { font-family: \"Roboto Light\"; font-size: 12px; color: #cccccc; }\n"
    "QAbstractSpinBox { color: white; background-color: #282828; border: 1px solid #111111; "
    "border-radius: 2px; font-size: 11px; padding-left: 1px; }";

// The decimals that show one hundredth of the range.
int decimalsFor(float range)
{
    if (!(range > 0.0f))
        return 2;
    return std::max(0, std::min(4, int(std::ceil(2.0f - std::log10(range)))));
}

} // namespace

ShaderLookSection::ShaderLookSection(const ShaderLookRow& row, QWidget* parent) : QWidget(parent), m_row(row)
{
    setObjectName(QStringLiteral("shaderLookSection"));
    setStyleSheet(QString::fromLatin1(kSectionStyle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The panel's section head: its title bar folds the editors.
    auto* box = new OV_Widget_SimpleWidget(this);
    box->setObjectName(QStringLiteral("widget_shaderLook"));
    box->setTitle(row.spec.title);
    column->addWidget(box);
    auto* editors = new QWidget(box->settingsFrame());
    box->settingsFrame()->layout()->addWidget(editors);
    auto* grid = new QGridLayout(editors);
    grid->setContentsMargins(0, 2, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    for (int i = 0; i < int(row.uniforms.size()); ++i) {
        const ShaderLookUniform& u = row.uniforms[std::size_t(i)];
        const QString word = QString::fromStdString(u.uniform);
        Editor e;
        e.label = new QLabel(u.label, editors);
        e.label->setObjectName(QStringLiteral("label_") + word);
        e.label->setProperty("lookValue", true);
        e.label->setMinimumWidth(94);
        grid->addWidget(e.label, i, 0);
        if (u.components == 1) {
            e.number = new OV_CustomSpinBox(editors);
            e.number->setObjectName(QStringLiteral("sb_") + word);
            e.number->setFixedSize(70, 20);
            e.number->setMinimum(std::min(u.minimum.x, u.maximum.x));
            e.number->setMaximum(std::max(u.minimum.x, u.maximum.x));
            const int decimals = decimalsFor(std::fabs(u.maximum.x - u.minimum.x));
            e.number->setDecimals(decimals);
            e.number->setSingleStep(float(std::pow(10.0, -decimals)) * 10.0f);
            e.number->setValue(u.defaultValue.x);
            connect(e.number, &OV_CustomSpinBox::valueEdited, this, [this, i](float before, float after) {
                if (edited)
                    edited(i, glm::vec4(before, 0.0f, 0.0f, 0.0f), glm::vec4(after, 0.0f, 0.0f, 0.0f));
            });
            grid->addWidget(e.number, i, 1, Qt::AlignLeft);
        } else {
            e.color = new OV_Widget_Color(editors);
            e.color->setObjectName(QStringLiteral("color_") + word);
            // One fixed colour: the look's value has no animation.
            e.color->modeBox()->hide();
            e.color->modeLine()->hide();
            e.color->setValue(u.defaultValue);
            connect(e.color, &OV_Widget_Color::colorEdited, this, [this, i](glm::vec4 before, glm::vec4 after) {
                if (edited)
                    edited(i, before, after);
            });
            grid->addWidget(e.color, i, 1);
        }
        m_editors.push_back(e);
    }
    grid->setColumnStretch(1, 1);
    box->setUnfolded(true);
}

void ShaderLookSection::showValues(const ShaderLookParameters& set)
{
    for (int i = 0; i < editorCount() && i < set.valueCount(); ++i)
        showValue(i, set.value(i));
}

void ShaderLookSection::showValue(int index, const glm::vec4& value)
{
    if (index < 0 || index >= editorCount())
        return;
    const Editor& e = m_editors[std::size_t(index)];
    if (e.number) {
        const QSignalBlocker block(e.number);
        e.number->setValue(value.x);
    } else if (e.color) {
        const QSignalBlocker block(e.color);
        e.color->setValue(value);
    }
}

} // namespace OV2
