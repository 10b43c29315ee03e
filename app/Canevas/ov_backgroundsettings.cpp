/*
 * Shows the background picture's settings and hands edits to the controller, which holds the
 * values. A radio button, spin box or button calls one of the controller's request slots. The
 * controller's settingsChanged comes back to onSettingsChanged, which writes the values into the
 * widgets with their signals blocked, so that a write does not count as a new edit. Ok and Cancel
 * tell the controller first, then close. The object names given to the widgets must match the
 * selectors in the style strings, or the rules no longer apply.
 */
#include "app/Canevas/ov_backgroundsettings.h"

#include "app/Canevas/canvasicons.h"
#include "app/Canevas/ov_drawbackgroundwidget.h"
#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Interface/ov_widgets/ov_customspinbox.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The dialog itself stays transparent and the visible body is frame_content, so the frame's
// rounded corners are not backed by a square of the dialog's own colour. The id selectors here
// depend on the names set in the constructor.
const char* kDialogStyle =
    "QDialog#OV_BackgroundSettings\n{\n\tbackground: transparent;\n\tborder : none;\n}\n\nQFrame#frame_content\n{\n\tborder "
    ": 1px solid #111111;\n\tborder-radius: 6px;\n\tbackground : #2c2c2c;\n}\n\nQPushButton \n{\n\tbackground: "
    "qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 rgba(30, 30, 30, 1), stop:1 rgba(51, 51, 51, 1) "
    ");\n\tposition : absolute ;\n\twidth : 66px;\n\theight : 18px;\n\tborder : 1px solid #111111;\n\tcolor : "
    "white;\n\tborder-radius : 4px;\n\tfont-size: 11px;\n}\n\nQPushButton:hover:!pressed\n{\n\tbackground: "
    "qlineargradient(spread:pad, x1:0 y1:1, x2:0 y2:0, stop:0 #B3901A stop:1 #ffb11b );\n\tborder-bottom : 1px "
    "inset;\n\tborder-right : 1px inset;\n\tcolor : black;\n}\n\nQPushButton:pressed\n{\n\tbackground: "
    "qlineargradient(spread:pad, x1:0 y1:0, x2:0 y2:1, stop:0 #B3901A stop:1 #ffb11b );\n\tborder-bottom : 1px "
    "inset;\n\tborder-right : 1px inset;\n\tcolor : black;\n}\n\nQPushButton#pb_title\n{\nbackground : "
    "transparent;\nborder : none;\n}\n\nQLabel\n{\n\tcolor : white;\n}\n\nQLabel#label_title\n{\n\tcolor : "
    "#A8A8A8;\n}\n\nQAbstractSpinBox\n{\n\tcolor:#828282;\n\tbackground:#232323;\n\tborder : 1px solid "
    "#111111;\n\tborder-radius : 2px;\n}\n\nQCheckBox\n{\n\tcolor : white;\n}\n\nQCheckBox::indicator:indeterminate\n{\n\tcolor : "
    "#1e1e1e;\n}\n\nQRadioButton\n{\n\tcolor : white;\n}\n\n";
// A button can be checked and disabled at once and then matches both rules. They weigh the same,
// so the later one wins: the disabled rule has to stay last for a checked button to lose its
// orange ground when custom mode is off.
const char* kKeepPropStyle =
    "QPushButton#pb_keepProp\n{\n\tbackground-color : #3d3d3d;\n\tborder : 1px solid #111111;\n\tborder-radius : "
    "3px;\n}\n\nQPushButton#pb_keepProp:checked\n{\n\tbackground-color : #ffb11b;\n\tborder : 1px solid "
    "#111111;\n\tborder-radius : 3px;\n}\n\nQPushButton#pb_keepProp:disabled\n{\n\tbackground-color : "
    "transparent;\n\tborder : none;\n}";
const char* kRemoveStyle =
    "QPushButton#pb_remove\n{\n\tbackground: none;\n\tborder: none;\n\timage: "
    "url(:/icones/cross/cross_x_bbbbbb_32x32.png);\n}\n\nQPushButton#pb_remove:hover \n{\n\timage: "
    "url(:/icones/cross/cross_x_ffffff_32x32.png);\n}";
// setStyleSheet replaces the frame's whole sheet, so this string and the next both repeat the
// border rule of customMode. They differ in the colours of the values and labels, bright when
// custom mode is on and grey when it is off.
const char* kCustomOnStyle = "QAbstractSpinBox{color: white; background:#232323;border : 1px solid #111111;border-radius : "
                             "2px;}QFrame#customMode { border: none; }  QLabel { color : white; } ";
const char* kCustomOffStyle = "QAbstractSpinBox{  color:#828282;   background: #232323;  border : 1px solid #1e1e1e;  "
                              "border-radius : 2px;}QFrame#customMode { border: none; }  QLabel { color : #828282; } ";

// The limits are written as int and handed to the box as float; the values used here, up to 9999,
// convert exactly. The parent owns the box, and the geometry is relative to that parent, which has
// no layout to place it.
OV2::OV_CustomSpinBox* spinBox(QWidget* parent, const char* name, const QRect& geometry, int minimum, int maximum)
{
    auto* box = new OV2::OV_CustomSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setMinimum(float(minimum));
    box->setMaximum(float(maximum));
    return box;
}

// Nobody keeps the pointer for later changes: the text is fixed and the colour follows the style
// sheet of the parent frame.
QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

} // namespace

// The controller must be a live object: the connections and updateFileNameLabelAndButton use it
// without a test. Nothing is read from it here, so the widgets hold start values until
// onSettingsChanged first runs.
OV_BackgroundSettings::OV_BackgroundSettings(OV2::BackgroundController* controller, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_controller(controller)
{
    setObjectName(QStringLiteral("OV_BackgroundSettings"));
    OV2::setFramelessFromTheStart(this);
    OV2::initCanvasIcons();
    resize(570, 253);
    setStyleSheet(QString::fromLatin1(kDialogStyle));
    setWindowTitle(tr("Dialog"));
    OV2::makeFramelessDialog(this, true);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("frame_content"));
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Aligned to the top, the frame keeps the height its content asks for instead of stretching
    // over the dialog's full height.
    outer->addWidget(content, 0, Qt::AlignTop);
    auto* layoutContent = new QVBoxLayout(content);
    layoutContent->setObjectName(QStringLiteral("layout_content"));
    layoutContent->setSpacing(0);
    layoutContent->setContentsMargins(0, 0, 0, 0);

    m_titleBar = new OV_DialogTitleBar(content);
    m_titleBar->setObjectName(QStringLiteral("widget_titleBar"));
    m_titleBar->setStyleSheet(QString());
    OV2::setUpDialogTitleBar(this, m_titleBar, QStringLiteral("Background Image Settings"));
    layoutContent->addWidget(m_titleBar);

    auto* layoutMain = new QHBoxLayout();
    layoutMain->setObjectName(QStringLiteral("layout_main"));
    layoutMain->setSpacing(6);
    layoutMain->setContentsMargins(0, 6, 0, 0);
    auto* modes = new QVBoxLayout();
    modes->setObjectName(QStringLiteral("verticalLayout_2"));
    modes->setContentsMargins(25, 0, 0, 0);
    // The four buttons get the same parent, which is what makes Qt treat them as one exclusive
    // group. Giving one of them another parent would let two modes be checked together.
    auto radio = [&](const char* name, const QString& text) {
        auto* b = new QRadioButton(text, content);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(25);
        modes->addWidget(b);
        return b;
    };
    m_fitWidth = radio("rb_modeFitWidth", tr("Fit to width resolution"));
    m_fitHeight = radio("rb_modeFitHeight", tr("Fit to height resolution"));
    m_expand = radio("rb_modeExpand", tr("Expand"));
    m_custom = radio("rb_modeCustom", tr("Custom :"));
    // The boxes and labels inside are placed by fixed geometry, so the frame needs its minimum
    // size to show them. The lowest and rightmost box, sb_posY, ends at x 171 + 51 = 222 and y 30
    // + 22 = 52, inside the 230 by 55 given below.
    m_customMode = new QFrame(content);
    m_customMode->setObjectName(QStringLiteral("customMode"));
    m_customMode->setFrameShape(QFrame::StyledPanel);
    m_customMode->setFrameShadow(QFrame::Raised);
    m_customMode->setMinimumSize(230, 55);
    // Starts with grey labels, the look of a mode other than custom, until onSettingsChanged puts
    // one of the two run-time sheets in its place.
    m_customMode->setStyleSheet(QStringLiteral("QFrame#customMode\n{\n\tborder: none;\n}\n\nQLabel\n{\ncolor : "
                                               "#828282;\n}\n\n/* set at run time */"));
    modes->addWidget(m_customMode);
    m_keepProp = new QPushButton(m_customMode);
    m_keepProp->setObjectName(QStringLiteral("pb_keepProp"));
    m_keepProp->setGeometry(117, 15, 20, 20);
    m_keepProp->setCheckable(true);
    m_keepProp->setChecked(true);
    // The Off picture belongs to the unchecked button and the On picture to the checked one, so
    // the icon follows the check state without any code in the slots.
    QIcon link;
    link.addFile(QStringLiteral(":/icones/locks/link_A2A2A2_32x32.png"), QSize(), QIcon::Normal, QIcon::Off);
    link.addFile(QStringLiteral(":/icones/locks/link_232323_32x32.png"), QSize(), QIcon::Normal, QIcon::On);
    m_keepProp->setIcon(link);
    m_keepProp->setIconSize(QSize(16, 16));
    m_keepProp->setStyleSheet(QString::fromLatin1(kKeepPropStyle));
    m_width = spinBox(m_customMode, "sb_width", QRect(61, 0, 51, 22), 0, 9999);
    m_y = spinBox(m_customMode, "sb_posY", QRect(171, 30, 51, 22), -9999, 9999);
    label(m_customMode, "label_width", QRect(10, 0, 41, 21), tr("Width "));
    m_x = spinBox(m_customMode, "sb_posX", QRect(171, 0, 51, 22), -9999, 9999);
    label(m_customMode, "label_x", QRect(150, 0, 21, 21), tr("X "));
    label(m_customMode, "label_y", QRect(150, 30, 21, 21), tr("Y "));
    m_height = spinBox(m_customMode, "sb_height", QRect(61, 30, 51, 22), 0, 9999);
    label(m_customMode, "label_height", QRect(10, 30, 41, 21), tr("Height "));
    layoutMain->addLayout(modes);

    auto* previewFile = new QVBoxLayout();
    previewFile->setObjectName(QStringLiteral("layout_preview_file"));
    previewFile->setSpacing(6);
    previewFile->setContentsMargins(0, 0, 24, 0);
    m_preview = new OV_DrawBackgroundWidget(content);
    m_preview->setObjectName(QStringLiteral("previewBackground"));
    m_preview->setFixedSize(250, 150);
    previewFile->addWidget(m_preview);
    auto* file = new QHBoxLayout();
    file->setObjectName(QStringLiteral("layout_file"));
    file->setContentsMargins(0, 0, 0, 10);
    m_remove = new QPushButton(content);
    m_remove->setObjectName(QStringLiteral("pb_remove"));
    m_remove->setMaximumSize(20, 20);
    m_remove->setStyleSheet(QString::fromLatin1(kRemoveStyle));
    // The text here is only a start value: updateFileNameLabelAndButton replaces it with the name
    // taken from the controller's path.
    m_fileName = new QLabel(QStringLiteral("Orvane_BG.jpg"), content);
    m_fileName->setObjectName(QStringLiteral("label_bg_name"));
    m_fileName->setMaximumWidth(140);
    m_fileName->setWordWrap(false);
    m_choose = new QPushButton(tr("Choose File"), content);
    m_choose->setObjectName(QStringLiteral("pb_chooseBG"));
    m_choose->setMinimumHeight(20);
    m_choose->setMaximumWidth(80);
    file->addWidget(m_remove);
    file->addWidget(m_fileName);
    file->addWidget(m_choose);
    previewFile->addLayout(file);
    layoutMain->addLayout(previewFile);
    layoutContent->addLayout(layoutMain);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("layout_buttons"));
    buttons->setContentsMargins(0, 10, 0, 10);
    m_cancel = new QPushButton(tr("Cancel"), content);
    m_cancel->setObjectName(QStringLiteral("pb_cancel"));
    m_ok = new QPushButton(tr("Ok"), content);
    m_ok->setObjectName(QStringLiteral("pb_ok"));
    for (QPushButton* b : {m_cancel, m_ok}) {
        b->setMinimumHeight(25);
        b->setMaximumWidth(90);
        buttons->addWidget(b);
    }
    layoutContent->addLayout(buttons);

    // This default blocks in a file dialog and returns an empty string when the user dismisses it,
    // which chooseBackgroundDialog takes as no choice. A chooser given to setFileChooser must keep
    // to the same rule.
    m_chooser = [](QWidget* parentWidget) {
        return QFileDialog::getOpenFileName(parentWidget, tr("Open File"), QString(),
                                            tr("Image Files (*.png *.jpg *.jpeg *.bmp)"));
    };

    using OV2::BackgroundController;
    // toggled also comes from the button that loses the check, and this lambda does not look at
    // the state. The image size is asked from the preview at the moment of the request, so it is
    // that of the picture shown then.
    connect(m_fitWidth, &QRadioButton::toggled, m_controller,
            [this] { m_controller->onFitWidthRequested(m_preview->imageSize()); });
    connect(m_fitHeight, &QRadioButton::toggled, m_controller,
            [this] { m_controller->onFitHeightRequested(m_preview->imageSize()); });
    connect(m_expand, &QRadioButton::toggled, m_controller, &BackgroundController::onExpandRequested);
    connect(m_custom, &QRadioButton::toggled, m_controller, &BackgroundController::onCustomRequested);
    // The way back: whatever the controller decided, limits and kept proportions included, reaches
    // the widgets through this one slot.
    connect(m_controller, &BackgroundController::settingsChanged, this, &OV_BackgroundSettings::onSettingsChanged);
    // clicked comes from the user's action and not from setChecked, unlike the toggled signal that
    // the radio buttons use.
    connect(m_keepProp, &QPushButton::clicked, m_controller, &BackgroundController::onsetKeepAspectRatioRequested);
    // The four boxes report changes made by code as well as by typing, which is why
    // onSettingsChanged has to block them while it writes.
    connect(m_x, &OV2::OV_CustomSpinBox::valueChanged_int, m_controller, &BackgroundController::onSetXRequested);
    connect(m_y, &OV2::OV_CustomSpinBox::valueChanged_int, m_controller, &BackgroundController::onSetYRequested);
    connect(m_width, &OV2::OV_CustomSpinBox::valueChanged_int, m_controller, &BackgroundController::onSetWidthRequested);
    connect(m_height, &OV2::OV_CustomSpinBox::valueChanged_int, m_controller,
            &BackgroundController::onSetHeightRequested);
    connect(m_choose, &QPushButton::pressed, this, &OV_BackgroundSettings::chooseBackgroundDialog);
    // A signal sent while onSettingsChanged has the preview blocked is lost. One sent later
    // arrives here and turns the plain name written by that slot into the red one.
    connect(m_preview, &OV_DrawBackgroundWidget::errorOnLoadImage, this,
            &OV_BackgroundSettings::updateFileNameLabelAndButton);
    // The controller is told before close, because closing emits finished and with it
    // recordSinceBackup, which has to find the settings already applied. close goes through
    // reject, so the dialog's result code is the same for Ok and Cancel and cannot tell them
    // apart.
    connect(m_ok, &QPushButton::pressed, this, [this] {
        m_controller->onApplyParametersRequested();
        close();
    });
    // The same order as for Ok: the old settings are back before finished lets the controller
    // record what changed.
    connect(m_cancel, &QPushButton::pressed, this, [this] {
        m_controller->onCancelParametersRequested();
        close();
    });
    connect(m_remove, &QPushButton::released, this, &OV_BackgroundSettings::onButtonRemoveReleased);
    // However the dialog closes (Ok, Cancel, its close button, Escape), what
    // it changed is one undo step.
    connect(this, &QDialog::finished, m_controller, &BackgroundController::recordSinceBackup);
}

// The numbers are the values of backgroundFitMode, the same ones onSettingsChanged compares with.
// Another number gives null, so a caller with an unchecked value must test the result.
QRadioButton* OV_BackgroundSettings::modeButton(int fitMode) const
{
    switch (fitMode) {
    case 0:
        return m_fitHeight;
    case 1:
        return m_fitWidth;
    case 2:
        return m_expand;
    case 3:
        return m_custom;
    default:
        return nullptr;
    }
}

// Writes one complete set of settings into the widgets. The setters would otherwise emit their
// change signals, the controller would answer with settingsChanged, and the slot would be entered
// again from within itself.
void OV_BackgroundSettings::onSettingsChanged(OV2::BackgroundSettings settings)
{
    // A widget written below whose signal leads to the controller has to be in this list. Qt does
    // not count blocks: the loop at the end unblocks them outright, even if somebody else had
    // blocked one before.
    QList<QObject*> blocked {m_preview, m_fitWidth, m_fitHeight, m_expand, m_custom, m_keepProp,
                             m_x,       m_y,        m_width,     m_height};
    for (QObject* o : blocked)
        o->blockSignals(true);
    m_preview->setImagePath(settings.backgroundPath);
    // Exclusive radio buttons cannot all be unchecked through setChecked.
    for (QRadioButton* b : {m_fitWidth, m_fitHeight, m_expand, m_custom})
        b->setAutoExclusive(false);
    // With exclusivity off each call stands alone, so a mode outside 0 to 3 leaves the four
    // buttons unchecked instead of keeping the old one.
    m_fitWidth->setChecked(settings.backgroundFitMode == 1);
    m_fitHeight->setChecked(settings.backgroundFitMode == 0);
    m_expand->setChecked(settings.backgroundFitMode == 2);
    m_custom->setChecked(settings.backgroundFitMode == 3);
    for (QRadioButton* b : {m_fitWidth, m_fitHeight, m_expand, m_custom})
        b->setAutoExclusive(true);
    // Position, size and kept proportions can be edited in mode 3 alone. In the other modes the
    // boxes still show the current numbers, but greyed and without arrows.
    const bool custom = settings.backgroundFitMode == 3;
    m_customMode->setStyleSheet(QString::fromLatin1(custom ? kCustomOnStyle : kCustomOffStyle));
    for (OV2::OV_CustomSpinBox* box : {m_x, m_y, m_width, m_height}) {
        box->setButtonSymbols(custom ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
        box->setEnabled(custom);
    }
    m_keepProp->setEnabled(custom);
    m_preview->setFitMode(settings.backgroundFitMode);
    m_keepProp->setChecked(settings.keepAspectRatio);
    // int cuts the fraction towards zero: 12.7 shows as 12 and -12.7 as -12. The preview below
    // gets the same whole numbers straight from the settings, not from the boxes.
    m_x->setValue(int(settings.position.x));
    m_y->setValue(int(settings.position.y));
    m_preview->setPosition(int(settings.position.x), int(settings.position.y));
    m_width->setValue(int(settings.dimensions.x));
    m_height->setValue(int(settings.dimensions.y));
    m_preview->setDimensions(int(settings.dimensions.x), int(settings.dimensions.y));
    // Clears the error look of the previous picture. The path is read from the controller and not
    // from the argument, so the controller must have stored the new path before it emits
    // settingsChanged.
    updateFileNameLabelAndButton(false);
    for (QObject* o : blocked)
        o->blockSignals(false);
}

// The path goes to the controller alone; the preview and the file name change when settingsChanged
// comes back.
void OV_BackgroundSettings::chooseBackgroundDialog()
{
    const QString path = m_chooser ? m_chooser(this) : QString();
    // A cancelled choice keeps the picture.
    if (!path.isEmpty())
        m_controller->onSetBackgroundImagePathRequested(path);
}

// The controller takes an empty path as no picture.
void OV_BackgroundSettings::onButtonRemoveReleased() { m_controller->onSetBackgroundImagePathRequested(QString()); }

// Cuts by characters, not by width on screen. A name of 22 characters is left as it is, and one of
// 30 becomes its first 22 and three dots. An empty path splits into one empty piece, so last
// always has something to return and the result is empty.
QString OV_BackgroundSettings::shortenedFileName(const QString& path)
{
    // Only the forward slash separates, which is what Qt's file dialogs return on the desktop
    // platforms, Windows included.
    const QString name = path.split(QLatin1Char('/')).last();
    return name.size() < 23 ? name : name.left(22) + QStringLiteral("...");
}

// Shows either the normal or the error state of the current path. Each property is written in both
// cases, so a call with false fully undoes an earlier call with true.
void OV_BackgroundSettings::updateFileNameLabelAndButton(bool error)
{
    const QString path = m_controller->settings().backgroundPath;
    m_fileName->setToolTip(path);
    m_fileName->setStyleSheet(error ? QStringLiteral("color : red;") : QString());
    m_choose->setText(error ? tr("Replace") : tr("Choose File"));
    // Without a path there is nothing to remove, so the button goes away with the picture and
    // returns with the next one.
    m_remove->setVisible(!path.isEmpty());
    m_fileName->setText(shortenedFileName(path));
}
