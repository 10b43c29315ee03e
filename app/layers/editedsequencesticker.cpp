#include "app/layers/editedsequencesticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace OV2 {

EditedSequenceSticker::EditedSequenceSticker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditedSequenceSticker"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#EditedSequenceSticker { background-color: #ffb11b; border-radius: 4px; }"
                                 "QLabel { color: #4a4a4a; } QToolButton { color: #4a4a4a; border: none; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 2, 4, 2);
    layout->setSpacing(6);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("\u00d7"));
    m_close->setToolTip(QStringLiteral("Hide"));
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &EditedSequenceSticker::closeRequested);
    setSequenceName(QString());
}

void EditedSequenceSticker::setSequenceName(const QString& name)
{
    m_label->setText(name.isEmpty() ? QStringLiteral("Editing a sequence that is not displayed")
                                    : QStringLiteral("Editing \"%1\", not displayed").arg(name));
    adjustSize();
}

QString EditedSequenceSticker::text() const { return m_label->text(); }

} // namespace OV2
