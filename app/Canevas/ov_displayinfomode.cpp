/*
 * Builds a fixed 460 by 28 pixel strip around one centred label and forwards every text read and
 * write to that label, which holds the only copy of the text.
 */
#include "app/Canevas/ov_displayinfomode.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OV_DisplayInfoMode::OV_DisplayInfoMode(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OV_DisplayInfoMode"));
    setWindowTitle(QStringLiteral("Form"));
    resize(460, 28);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A style sheet set on a parent also reaches its children, so this clears borders and
    // backgrounds below it; the label's own sheet then wins for the properties it names.
    setStyleSheet(QStringLiteral("border: none;\nbackground: transparent;"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_label"));
    frame->setMinimumSize(460, 28);
    frame->setMaximumSize(460, 28);
    frame->setStyleSheet(QStringLiteral("padding: 0px;\nmargin: 0px;"));
    layout->addWidget(frame);
    auto* inner = new QHBoxLayout(frame);
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMinimumHeight(28);
    m_label->setAlignment(Qt::AlignCenter);
    // The colour is in Qt's alpha-first form: cc is 204 of 255, about 80% opaque. The 14 pixel
    // radius is half the 28 pixel height, which gives fully rounded ends; change both together.
    m_label->setStyleSheet(QStringLiteral("background: #cc525252;\nfont-weight: bold;\nfont-size: 11px;\n"
                                          "color: #cccccc;\nborder-radius: 14px;\npadding: 0px;\nmargin: 0px;"));
    m_label->setText(QStringLiteral("Click on \"Exit mode\" or press Esc to exit warping mode."));
    inner->addWidget(m_label);
}

void OV_DisplayInfoMode::setText(const QString& text) { m_label->setText(text); }

QString OV_DisplayInfoMode::text() const { return m_label->text(); }
