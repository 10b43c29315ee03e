/*
 * Builds a small dark badge whose bold text gives a width and a height. The constructor nests a
 * label in a styled frame inside the widget, and the label's own text is the only place the
 * figures are kept: setResolution overwrites it and text reads it back.
 */
#include "app/Canevas/ov_canvassizewidget.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OV_CanvasSizeWidget::OV_CanvasSizeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OV_CanvasSizeWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(100, 27);
    // The equal minimum and maximum heights fix the height at 27, while the width can move between
    // 96 and 100 pixels.
    setMinimumSize(96, 27);
    setMaximumSize(100, 27);
    setStyleSheet(QStringLiteral("QWidget {\ncolor: #cccccc;\nfont-size:11px;\nborder: #ff0000 2px solid;\n"
                                 "background: transparent;\n}"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_content"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // The top corners are square and the top border has the background's colour, so the upper edge
    // shows no line; the name selector keeps these box rules off the label.
    frame->setStyleSheet(QStringLiteral(
        "QFrame#frame_content\n{\n\tbackground: #343434;\n\tborder-radius: 5px;\n\tborder-top-left-radius: 0px;\n"
        "\tborder-top-right-radius: 0px;\n\tborder: 1px solid #464646;\n\tborder-top: 1px solid #343434;\n}\n\n"
        "QLabel\n{\n\tbackground: transparent;\n}"));
    layout->addWidget(frame);
    auto* inner = new QHBoxLayout(frame);
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(4);
    inner->setContentsMargins(4, 0, 3, 0);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("QToolTip\n{\n\tbackground: #343434;\n\tborder: #343434;\n\tcolor: white;\n}\n\n"
                                          "QLabel\n{\n\tfont-weight: bold;\n}"));
    m_label->setToolTip(QStringLiteral("<strong>Canvas Resolution</strong><br>Be careful to check if the canvas "
                                       "resolution matches the output resolution."));
    // Shown until the first setResolution call.
    m_label->setText(QStringLiteral("1920 x 1080"));
    inner->addWidget(m_label);
    // With a zero offset the shadow spreads evenly on all sides; setGraphicsEffect makes the
    // widget its owner.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 220));
    setGraphicsEffect(shadow);
}

void OV_CanvasSizeWidget::setResolution(int width, int height)
{
    m_label->setText(QString::number(width) + QStringLiteral(" x ") + QString::number(height));
}

QString OV_CanvasSizeWidget::text() const { return m_label->text(); }
