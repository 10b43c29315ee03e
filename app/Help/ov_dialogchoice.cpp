/*
 * Turns message requests into question boxes and brings the answers back to the caller. The
 * presenter builds a dialog from the request, ties the request's callbacks to the dialog's
 * signals, then shows it, blocks on it or has it answered by a timer. Inside the dialog a button
 * press runs through a private slot, which emits the public signal and then calls afterButton().
 * That closes only a dialog that does not delete itself; for the others the listener must call
 * close(), as the presenter's handlers do.
 */
#include "app/Help/ov_dialogchoice.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace OV2 {

DialogChoicePresenter::DialogChoicePresenter()
{
    UserMessages::install(this);
}

DialogChoicePresenter::~DialogChoicePresenter() = default;

void DialogChoicePresenter::present(const DialogChoiceParameters& parameters)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Widgets need an application object. Without one the request is dropped and none of its
    // callbacks runs.
    if (!app)
        return;
    // The dialog has no parent and deletes itself on closing, so nothing here deletes it.
    auto* dialog = new OV_DialogChoice(nullptr, parameters.text, parameters.title, true);
    dialog->resize(parameters.width, dialog->height());
    dialog->setButtonsTexts(parameters.leftButtonText, parameters.middleButtonText, parameters.rightButtonText);
    // Set before the dialog is shown, because changing window flags hides a window that is already
    // visible.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // An action may itself get the dialog closed and deleted. The guard is then null and the
    // close() after the action is skipped.
    const QPointer<OV_DialogChoice> guard(dialog);
    // Wraps a callback so that it runs first and the dialog closes after it. An empty callback
    // still gives a handler that closes, without which that button would leave the box open. The
    // action is captured as a copy, since a dialog that is not modal outlives this call and the
    // parameters may not.
    auto closeAfter = [guard](const std::function<void()>& action) {
        return [guard, action]() {
            if (action)
                action();
            if (guard)
                guard->close();
        };
    };
    QObject::connect(dialog, &OV_DialogChoice::leftButton, dialog, closeAfter(parameters.onLeft));
    QObject::connect(dialog, &OV_DialogChoice::middleButton, dialog, closeAfter(parameters.onMiddle));
    QObject::connect(dialog, &OV_DialogChoice::rightButton, dialog, closeAfter(parameters.onRight));
    // Only the title bar's close button leads to cancelled(). The three buttons do not emit it,
    // and Escape counts as the left button.
    if (parameters.onCancel) {
        // The application as context: it still runs while the dialog closes.
        const std::function<void()> onCancel = parameters.onCancel;
        QObject::connect(dialog, &OV_DialogChoice::cancelled, app, [onCancel]() { onCancel(); });
    }
    if (parameters.enableLinks)
        dialog->enableLinksInText();
    if (parameters.useDontShowAgain)
        dialog->setDontShowAgainOption(parameters.dontShowAgainKey, parameters.dontShowAgainText);

    if (!parameters.modal) {
        // Returns while the dialog is still open; the callbacks come later from the event loop,
        // and closing frees the dialog.
        dialog->show();
        return;
    }
    if (dialogsAreNonInteractive()) {
        // Nobody can answer: show it without blocking and take the default
        // (middle) button, or cancel when it has none.
        qInfo().noquote() << "Dialog skipped (non-interactive): " + parameters.title;
        const bool hasDefault = !parameters.middleButtonText.isEmpty();
        dialog->show();
        // A delay of 0 runs this at the next turn of the event loop, so the callback comes after
        // present() has returned, unlike with exec(). With the dialog as context the timer does
        // nothing once the dialog is gone.
        QTimer::singleShot(0, dialog, [guard, hasDefault, title = parameters.title]() {
            if (!guard)
                return;
            // click() also emits released(), the signal the button slots listen to, so this answer
            // takes the same path as a mouse click. An empty middle text leaves that button hidden
            // and unconnected, hence the close button instead.
            if (hasDefault)
                guard->middleButtonWidget()->click();
            else
                guard->closeButtonWidget()->click();
            qInfo().noquote() << "Dialog answered (non-interactive): " + title;
        });
        return;
    }
    // A question that holds everything behind it leaves a trace in the log.
    qInfo().noquote() << "Dialog shown: " + parameters.title;
    // Runs an event loop of its own until the dialog is closed. The dialog is deleted by then, so
    // nothing may use the pointer after this line.
    dialog->exec();
}

} // namespace OV2

namespace {

QString dialogChoiceStyle()
{
    // Before the buttons' rule, which it would else override.
    return QStringLiteral("QWidget { background: transparent; }")
           + OV2::framelessDialogStyle(QStringLiteral("OV_DialogChoice"),
                                       OV2::PanelWidget::Widget, QStringLiteral("padding: 4px;"))
           + QStringLiteral(
               "QLabel { color: white; }"
               "QLabel#label_info { color: #a2a2a2; }"
               "QPushButton#pb_iconInfo { background: #bbbbbb; border: none; margin: 3px; border-radius: 7px;"
               " color: #232323; font-weight: bold; font-family: Roboto; padding: 0px; }"
               "QCheckBox { color: #aeaeae; }"
               "QCheckBox::indicator { width: 16px; height: 16px; }"
               "QCheckBox::indicator:unchecked { image: url(:/icones/checkbox/off.png); }"
               "QCheckBox::indicator:checked { image: url(:/icones/checkbox/on.png); }"
               "QScrollBar:vertical { width: 6px; background: transparent; border: none; }"
               "QScrollBar::handle:vertical { background: #444444; border-radius: 3px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }");
}

} // namespace

OV_DialogChoice::OV_DialogChoice(QWidget* parent, const QString& text, const QString& title, bool deleteOnClose)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_deleteOnClose(deleteOnClose)
{
    setObjectName(QStringLiteral("OV_DialogChoice"));
    // Never drawn (no system frame), but it names the window to the window
    // system, where tools and tests find it.
    setWindowTitle(title.isEmpty() ? OV2::productName() : title);
    resize(322, 178);
    setMinimumHeight(178);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    setStyleSheet(dialogChoiceStyle());

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this, OV2::PanelWidget::Widget);
    // With this constraint on the nested layouts, the minimum size follows the content: a long
    // message makes the box grow instead of being cut off.
    panel.outer->setSizeConstraint(QLayout::SetMinimumSize);
    QWidget* content = panel.panel;
    content->setMinimumSize(300, 160);
    QVBoxLayout* contentLayout = panel.layout;
    contentLayout->setSizeConstraint(QLayout::SetMinimumSize);
    contentLayout->setAlignment(Qt::AlignTop);
    m_titleBar = panel.titleBar;

    auto* main = new QFrame(content);
    main->setObjectName(QStringLiteral("frame_main"));
    main->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    contentLayout->addWidget(main);
    m_mainLayout = new QVBoxLayout(main);
    m_mainLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_mainLayout->setSpacing(9);
    m_mainLayout->setContentsMargins(20, 18, 20, 18);
    m_mainLayout->setSizeConstraint(QLayout::SetMinimumSize);

    // The two pools are empty layouts above and below the message; addWidgetToPool() fills them on
    // request.
    m_topPool = new QVBoxLayout;
    m_topPool->setObjectName(QStringLiteral("top_widgetPool"));
    m_mainLayout->addLayout(m_topPool);

    m_message = new QLabel(main);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // Qt decides from the text itself whether it is plain or rich. enableLinksInText() ends the
    // guessing and fixes it to rich text.
    m_message->setTextFormat(Qt::AutoText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Clicks on links are reported through linkActivated instead of being opened by Qt, which lets
    // enableLinksInText() exchange the handler.
    m_message->setOpenExternalLinks(false);
    m_mainLayout->addWidget(m_message, 0, Qt::AlignVCenter);

    m_bottomPool = new QVBoxLayout;
    m_bottomPool->setObjectName(QStringLiteral("bottom_widgetPool"));
    m_bottomPool->setSpacing(9);
    m_mainLayout->addLayout(m_bottomPool);

    m_infoFrame = new QFrame(main);
    m_infoFrame->setObjectName(QStringLiteral("frame_info"));
    auto* infoLayout = new QHBoxLayout(m_infoFrame);
    infoLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    infoLayout->setSpacing(6);
    // A margin of -1 leaves left and right to the style, while 0 removes the space above and
    // below.
    infoLayout->setContentsMargins(-1, 0, -1, 0);
    auto* badge = new QPushButton(QStringLiteral("i"), m_infoFrame);
    badge->setObjectName(QStringLiteral("pb_iconInfo"));
    badge->setFixedSize(20, 20);
    // The badge is only a sign; without focus the Tab key passes over it.
    badge->setFocusPolicy(Qt::NoFocus);
    m_infoLabel = new QLabel(QStringLiteral("info"), m_infoFrame);
    m_infoLabel->setObjectName(QStringLiteral("label_info"));
    m_infoLabel->setAlignment(Qt::AlignCenter);
    // Info notes are the program's own texts; their links still go through
    // the same filter as the message's.
    connect(m_infoLabel, &QLabel::linkActivated, this, [](const QString& link) { OV2::openWebLink(link); });
    infoLayout->addWidget(badge);
    infoLayout->addWidget(m_infoLabel);
    m_mainLayout->addWidget(m_infoFrame, 0, Qt::AlignHCenter);

    auto* buttons = new QFrame(main);
    buttons->setObjectName(QStringLiteral("frame_buttons"));
    buttons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setObjectName(QStringLiteral("horizontalLayout"));
    buttonsLayout->setSpacing(20);
    buttonsLayout->setContentsMargins(5, 0, 5, 0);
    m_left = new QPushButton(QStringLiteral("Left"), buttons);
    m_left->setObjectName(QStringLiteral("pb_left"));
    m_middle = new QPushButton(QStringLiteral("Middle"), buttons);
    m_middle->setObjectName(QStringLiteral("pb_middle"));
    m_right = new QPushButton(QStringLiteral("Right"), buttons);
    m_right->setObjectName(QStringLiteral("pb_right"));
    // The width may vary from 70 to 130 pixels with the caption; the height is fixed at 25, as
    // minimum and maximum agree.
    for (QPushButton* b : {m_left, m_middle, m_right}) {
        b->setMinimumSize(70, 25);
        b->setMaximumSize(130, 25);
        buttonsLayout->addWidget(b);
    }
    m_mainLayout->addWidget(buttons);

    m_dontShowAgain = new QCheckBox(QStringLiteral("Don't show this again"), main);
    m_dontShowAgain->setObjectName(QStringLiteral("dontShowThisAgain"));
    m_mainLayout->addWidget(m_dontShowAgain, 0, Qt::AlignLeft);

    // A question answers Escape and Return, also where no window manager
    // hands the keyboard to new windows. The close button closes, then
    // tells: cancelled() comes after close().
    OV2::finishFramelessDialog(this, true, m_titleBar, title.isEmpty() ? OV2::productName() : title);
    // Must stay below finishFramelessDialog(): slots run in the order they were connected, which
    // puts the closing before the signal. The dialog can still emit then, because Qt defers the
    // deletion of a window with WA_DeleteOnClose.
    connect(m_titleBar, &OV_DialogTitleBar::closePbReleased, this, &OV_DialogChoice::cancelled);
    setFocusPolicy(Qt::StrongFocus);
    if (deleteOnClose)
        setAttribute(Qt::WA_DeleteOnClose);
    connect(m_message, &QLabel::linkActivated, this, &OV_DialogChoice::onOpenLinkFromMessage);

    m_message->setText(text);
    m_infoFrame->hide();
    m_dontShowAgain->hide();
}

OV_DialogChoice::~OV_DialogChoice() = default;

QPushButton* OV_DialogChoice::closeButtonWidget() const { return m_titleBar->closeButton(); }

void OV_DialogChoice::setButtonsTexts(const QString& left, const QString& middle, const QString& right)
{
    using Slot = void (OV_DialogChoice::*)();
    const struct
    {
        QPushButton* button;
        QString text;
        Slot slot;
    } rows[] = {{m_left, left, &OV_DialogChoice::leftButtonPressed},
                {m_middle, middle, &OV_DialogChoice::middleButtonPressed},
                {m_right, right, &OV_DialogChoice::rightButtonPressed}};
    // With the texts "Yes", "" and "No" the middle button is hidden and left unconnected, and the
    // other two are named and connected. A second call would connect them again, so that one press
    // emitted its signal twice, and would not bring a hidden button back.
    for (const auto& row : rows) {
        if (row.text.isEmpty()) {
            row.button->hide();
            continue;
        }
        row.button->setText(row.text);
        connect(row.button, &QPushButton::released, this, row.slot);
    }
}

// Replaces the main message, despite the name; the note beside the badge is set by setInfoNote().
void OV_DialogChoice::setInfoText(const QString& text) { m_message->setText(text); }

void OV_DialogChoice::enableLinksInText()
{
    m_message->setTextFormat(Qt::RichText);
    m_message->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Messages may carry names taken from files: their links open only as
    // web pages or mail addresses, never as files or programs.
    disconnect(m_message, &QLabel::linkActivated, this, &OV_DialogChoice::onOpenLinkFromMessage);
    // The constructor's handler is removed first, else one click would open the link through both.
    // Call this once per dialog: a further call would add this handler again.
    connect(m_message, &QLabel::linkActivated, this, [](const QString& link) { OV2::openWebLink(link); });
}

void OV_DialogChoice::setInfoNote(const QString& text)
{
    m_infoLabel->setText(text);
    m_infoFrame->setVisible(!text.isEmpty());
    m_infoLabel->setVisible(!text.isEmpty());
}

void OV_DialogChoice::setDontShowAgainOption(int key, const QString& text)
{
    m_dontShowAgainKey = key;
    m_dontShowAgain->setText(text);
    m_dontShowAgain->setChecked(false);
    m_dontShowAgain->show();
    // clicked() comes only from the user, so the setChecked(false) above writes nothing to the
    // settings. The choice is stored at the click itself, whichever way the dialog is closed
    // later, and unticking stores false.
    connect(m_dontShowAgain, &QCheckBox::clicked, this, [this](bool checked) {
        OV2::Settings& settings = OV2::currentSettings();
        if (!settings.dontShowAgainKey(m_dontShowAgainKey).isEmpty())
            settings.setDontShowAgain(m_dontShowAgainKey, checked);
    });
}

// The flag is kept for keyPressEvent(). Hiding the button on the title bar directly would leave
// Escape working.
void OV_DialogChoice::setCloseButtonVisible(bool visible)
{
    m_titleBar->setCloseButtonVisible(visible);
    m_closeButtonVisible = visible;
}

void OV_DialogChoice::setButtonsFixedHeight(int height)
{
    for (QPushButton* b : {m_left, m_middle, m_right})
        b->setFixedHeight(height);
}

void OV_DialogChoice::setButtonsMaximumWidth(int width)
{
    for (QPushButton* b : {m_left, m_middle, m_right})
        b->setMaximumWidth(width);
}

// Adding the widget to the layout makes it a child of the frame around the message, so it is
// deleted with the dialog. Several widgets stand below each other in the order they are added.
void OV_DialogChoice::addWidgetToPool(QWidget* widget, bool bottom)
{
    (bottom ? m_bottomPool : m_topPool)->addWidget(widget, 0, Qt::AlignHCenter);
}

void OV_DialogChoice::setMainBottomMargin(int margin)
{
    QMargins m = m_mainLayout->contentsMargins();
    m.setBottom(margin);
    m_mainLayout->setContentsMargins(m);
}

void OV_DialogChoice::leftButtonPressed()
{
    // Listeners may call close() here but must not delete the dialog directly, because
    // afterButton() still reads a member afterwards. The same holds for the other two buttons.
    emit leftButton();
    afterButton();
}

void OV_DialogChoice::middleButtonPressed()
{
    emit middleButton();
    afterButton();
}

void OV_DialogChoice::rightButtonPressed()
{
    emit rightButton();
    afterButton();
}

void OV_DialogChoice::afterButton()
{
    if (!m_deleteOnClose)
        close();
}

void OV_DialogChoice::onOpenLinkFromMessage(const QString& linkURL) { OV2::openLink(linkURL); }

void OV_DialogChoice::keyPressEvent(QKeyEvent* event)
{
    // Escape acts as the left button, even when that button is hidden for lack of a text. It never
    // reaches QDialog, whose own handling would reject the dialog without any of this class's
    // signals.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (!m_closeButtonVisible)
            return;
        emit leftButton();
        afterButton();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OV_DialogChoice::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Centred across the parent, its bottom edge on the parent's centre line.
    if (QWidget* parent = parentWidget()) {
        // A parent at (100, 50) sized 800 x 600 and a dialog of 322 x 178 give x = 100 + 239 = 339
        // and y = 50 + 300 - 178 = 172, so the lower edge lies at 350. Growing therefore extends
        // the box upwards. Dialogs without a parent, such as the presenter's, are not moved.
        const QRect p = parent->geometry();
        move(p.x() + (p.width() - width()) / 2, p.y() + p.height() / 2 - height());
    }
}
