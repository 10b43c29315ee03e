/*
 * Builds the bar's widgets in the constructor and turns what the operator does with them into
 * signals, without changing any zoom or canvas state itself. Button clicks and finished edits
 * reach the on_ slots through Qt's connection by object name, and those slots emit the requests.
 * Values travel back through setZoomPercent, the two count setters and onMoveModeToggledOutside,
 * which update the display without sending a request out again. The zoom field therefore follows
 * the +, - and fit buttons only once the receiver calls setZoomPercent.
 */
#include "app/Canevas/ov_shapeszoomwidget.h"

#include "app/Canevas/canvasicons.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
QFrame* verticalLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(2);
    line->setStyleSheet(QStringLiteral("background-color: #464646;"));
    return line;
}

// The picture comes from the style sheet rather than from an icon, which lets the hover rule swap
// it without any code. The two-argument arg() fills %1 and %2 in one pass, so a path containing a
// percent sign is not expanded again.
QPushButton* imageButton(QWidget* parent, const char* name, const QString& normal, const QString& hover)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(16, 16);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { image: url(%1); }\nQPushButton:hover { image: url(%2); }")
                              .arg(normal, hover));
    return button;
}

// Takes over the button as a child and centres it in a frame of fixed size. The height is 20, so a
// taller button needs the caller to raise it, as done for the move button.
QFrame* buttonFrame(QWidget* parent, const char* name, int width, const QString& style, QPushButton* button)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFixedSize(width, 20);
    frame->setStyleSheet(style);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setParent(frame);
    layout->addWidget(button, 0, Qt::AlignCenter);
    return frame;
}
} // namespace

OV_ShapesZoomWidget::OV_ShapesZoomWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OV_ShapesZoomWidget"));
    // Called ahead of the code below that refers to icons by their ":/icones" resource paths.
    OV2::initCanvasIcons();
    setWindowTitle(QStringLiteral("Form"));
    resize(312, 27);
    setMinimumSize(312, 27);
    setMaximumSize(500, 27);
    // This sheet cascades to all children. Sheets set on a child itself take precedence, which is
    // how the lines, buttons and frames below get their own look.
    setStyleSheet(QStringLiteral(
        "QWidget {\ncolor: #cccccc;\nfont-size:11px;\nborder: #ff0000 2px solid;\n}\n\nQFrame \n{\n  border: red 10px "
        "solid;\n}\n\nQPushButton\n{\n\tbackground-color: transparent;\n\tborder: none;\n}\n\nLine\n{\n\tbackground-color: "
        "#464646;\n}\n\nQAbstractSpinBox\n{\n  background: #282828;\n  border : 1px solid #111111;\n  border-radius : "
        "2px;\n}\n\nQToolTip\n{\n\tbackground: #343434;\n\tborder: #343434;\n\tcolor: white;\n}"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame2 = new QFrame(this);
    frame2->setObjectName(QStringLiteral("frame_2"));
    frame2->setFixedHeight(27);
    frame2->setFrameShape(QFrame::StyledPanel);
    frame2->setStyleSheet(QString());
    outer->addWidget(frame2);
    auto* h = new QHBoxLayout(frame2);
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->setSpacing(0);
    h->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(frame2);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedHeight(27);
    frame->setFrameShape(QFrame::StyledPanel);
    // The #frame selector limits the background and border to this one frame; a plain QFrame rule
    // would also reach the separators and button frames inside it.
    frame->setStyleSheet(QStringLiteral(
        "QFrame#frame\n{\n\tbackground: #343434;\n\tborder-radius: 5px;\n\tborder-top-left-radius: 0px;\n"
        "\tborder-top-right-radius: 0px;\n\tborder: 1px solid #464646;\n\tborder-top: 1px solid #343434;\n}\n\n"
        "QLabel\n{\n\tbackground: transparent;\n}"));
    h->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(3);
    // The style's default margins leave no room for 20-25 px rows in a 27 px bar.
    row->setContentsMargins(6, 0, 6, 0);

    const QString shapesTip = QStringLiteral("Number of shapes in the active map.");
    const QString selectedTip = QStringLiteral("Number of shapes currently selected.");
    // A button used as a picture: no slot in this class carries its name, so a click triggers
    // nothing here.
    auto* iconShapes = new QPushButton(frame);
    iconShapes->setObjectName(QStringLiteral("iconShapes"));
    iconShapes->setFixedSize(24, 20);
    iconShapes->setFocusPolicy(Qt::NoFocus);
    iconShapes->setIcon(QIcon(QStringLiteral(":/icones/shapes_symbol/nbShapes_a2a2a2_32x32.png")));
    iconShapes->setToolTip(shapesTip);
    m_shapes = new QLabel(QStringLiteral("0"), frame);
    m_shapes->setObjectName(QStringLiteral("lb_shpes"));
    m_shapes->setFixedHeight(25);
    m_shapes->setMinimumWidth(25);
    m_shapes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_shapes->setToolTip(shapesTip);
    auto* iconSelected = new QPushButton(frame);
    iconSelected->setObjectName(QStringLiteral("iconShapes_2"));
    iconSelected->setFixedSize(24, 20);
    iconSelected->setFocusPolicy(Qt::NoFocus);
    iconSelected->setIcon(QIcon(QStringLiteral(":/icones/shapes_symbol/nbSelectedShapes_e2b436_32x32.png")));
    iconSelected->setToolTip(selectedTip);
    m_selected = new QLabel(QStringLiteral("0"), frame);
    m_selected->setObjectName(QStringLiteral("lb_selected"));
    m_selected->setFixedHeight(25);
    m_selected->setMinimumWidth(25);
    m_selected->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_selected->setToolTip(selectedTip);

    const QString noBorder = QStringLiteral("background-color: none;\nborder: none;");
    const QString transparent = QStringLiteral("background-color: transparent;\nborder: none;");
    auto* minus = imageButton(frame, "pb_minusZoom", QStringLiteral(":/icones/zoom/zoom_minus_a2a2a2_32x32.png"),
                              QStringLiteral(":/icones/zoom/zoom_minus_cccccc_32x32.png"));
    auto* plus = imageButton(frame, "pb_plusZoom", QStringLiteral(":/icones/zoom/zoom_plus_a2a2a2_32x32.png"),
                             QStringLiteral(":/icones/zoom/zoom_plus_cccccc_32x32.png"));
    auto* fit = imageButton(frame, "pb_plusZoom_2", QStringLiteral(":/icones/zoom/fitview_a2a2a2_32x32.png"),
                            QStringLiteral(":/icones/zoom/fitview_cccccc_32x32.png"));
    fit->setIconSize(QSize(16, 16));
    minus->setToolTip(QStringLiteral("<strong>Zoom Out (Ctrl+-)</strong><br>Decrease the zoom percentage by 10%."));
    plus->setToolTip(QStringLiteral("<strong>Zoom In (Ctrl++)</strong><br>Increase the zoom percentage by 10%."));
    fit->setToolTip(QStringLiteral("<strong>Zoom to Fit (Ctrl+0)</strong><br>Set the zoom level to 100% and center the "
                                   "canvas in your window."));

    m_zoom = new OV2::OV_CustomSpinBox(frame);
    m_zoom->setObjectName(QStringLiteral("lb_zoom"));
    m_zoom->setMinimumWidth(50);
    // The field accepts keyboard focus, while the buttons of the bar are all NoFocus, so clicking
    // one does not take focus away from the field or the canvas.
    m_zoom->setFocusPolicy(Qt::StrongFocus);
    m_zoom->setFrame(true);
    m_zoom->setAlignment(Qt::AlignCenter);
    m_zoom->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range has to be set before the value: a QSpinBox stops at 99 by default and would cut
    // the initial 100 down.
    m_zoom->setMinimum(10);
    m_zoom->setMaximum(2000);
    m_zoom->setValue(100);
    m_zoom->setSuffix(QStringLiteral(" %"));

    m_move = new QPushButton(frame);
    m_move->setObjectName(QStringLiteral("pb_moveCanvas"));
    m_move->setFixedSize(22, 22);
    m_move->setFocusPolicy(Qt::NoFocus);
    m_move->setCheckable(true);
    m_move->setStyleSheet(QStringLiteral("QPushButton#pb_moveCanvas { background-color: #3d3d3d; border: 1px solid "
                                         "#111111; border-radius: 2px; }\nQPushButton#pb_moveCanvas:checked { "
                                         "background-color: #ffb11b; }"));
    // Two pictures for one checkable button: the light one when off, the dark one when on, where
    // the checked rule above paints an orange background.
    QIcon moveIcon;
    moveIcon.addFile(QStringLiteral(":/icones/arrows/cross_arrows_plus_a2a2a2_32x32_v2.png"), QSize(), QIcon::Normal,
                     QIcon::Off);
    moveIcon.addFile(QStringLiteral(":/icones/arrows/cross_arrows_plus_232323_32x32_v2.png"), QSize(), QIcon::Normal,
                     QIcon::On);
    m_move->setIcon(moveIcon);
    m_move->setToolTip(QStringLiteral("<strong>Move Tool</strong><br>Use this tool to move around the work area. Use "
                                      "your mouse wheel or Space+drag to enable it temporarily. "));

    row->addWidget(iconShapes);
    row->addWidget(m_shapes);
    row->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(verticalLine(frame, "line"));
    row->addWidget(iconSelected);
    row->addWidget(m_selected);
    row->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(verticalLine(frame, "line_2"));
    row->addWidget(verticalLine(frame, "line_3"));
    row->addWidget(buttonFrame(frame, "frame_minus", 22, noBorder, minus));
    row->addWidget(m_zoom);
    row->addWidget(buttonFrame(frame, "frame_plus", 22, noBorder, plus));
    row->addWidget(verticalLine(frame, "line_4"));
    row->addWidget(buttonFrame(frame, "frame_fit", 24, transparent, fit));
    row->addWidget(verticalLine(frame, "line_5"));
    auto* moveFrame = buttonFrame(frame, "frame_move", 26, transparent, m_move);
    // buttonFrame fixes the height at 20, which would clip the 22 pixel move button.
    moveFrame->setFixedHeight(24);
    row->addWidget(moveFrame);

    // Connects each on_name_signal slot to the child with that object name, so the names
    // pb_minusZoom, pb_plusZoom, pb_plusZoom_2, lb_zoom and pb_moveCanvas are part of the wiring.
    // Renaming one without its slot silently breaks the connection. The call must come after the
    // children are created, named and placed under this widget.
    QMetaObject::connectSlotsByName(this);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 220));
    // The widget takes ownership of the effect, which is drawn around the bar as a whole.
    setGraphicsEffect(shadow);
}

void OV_ShapesZoomWidget::on_pb_minusZoom_clicked() { emit requestDecreaseZoom(); }
void OV_ShapesZoomWidget::on_pb_plusZoom_clicked() { emit requestIncreaseZoom(); }
void OV_ShapesZoomWidget::on_pb_plusZoom_2_clicked() { emit resetView(); }

// Undoes the display offset of 40: 250 in the field is sent as 2.1. Qt emits editingFinished on
// Enter and also when the field loses focus, so an unchanged value can be sent again.
void OV_ShapesZoomWidget::on_lb_zoom_editingFinished()
{
    emit requestSetZoom(float(m_zoom->value() - 40) * 0.01f);
}

// toggled also fires when code calls setChecked, so the flag separates the operator's clicks from
// changes made by onMoveModeToggledOutside.
void OV_ShapesZoomWidget::on_pb_moveCanvas_toggled(bool checked)
{
    if (!m_updatingFromOutside)
        emit modeMoveCanvasChanged(checked);
}

// Its name lacks the on_ prefix, so the connection by name skips it. The flag is enough because
// setChecked emits toggled before it returns, while the flag is still set.
void OV_ShapesZoomWidget::onMoveModeToggledOutside(bool toggled)
{
    m_updatingFromOutside = true;
    m_move->setChecked(toggled);
    m_updatingFromOutside = false;
}

// The inverse of on_lb_zoom_editingFinished: 210 is shown as 250. Signals are blocked so that
// listeners reached through zoomField() do not take the update for operator input. The previous
// blocking state is restored, not simply switched off, so a block set by a caller survives.
void OV_ShapesZoomWidget::setZoomPercent(int percent)
{
    const bool blocked = m_zoom->blockSignals(true);
    m_zoom->setValue(percent + 40);
    m_zoom->blockSignals(blocked);
}

void OV_ShapesZoomWidget::setShapeCount(unsigned count) { m_shapes->setText(QString::number(count)); }
void OV_ShapesZoomWidget::setSelectedCount(unsigned count) { m_selected->setText(QString::number(count)); }
// Returns the text on display, which is "0" until the first count is set.
QString OV_ShapesZoomWidget::shapeCountText() const { return m_shapes->text(); }
QString OV_ShapesZoomWidget::selectedCountText() const { return m_selected->text(); }
