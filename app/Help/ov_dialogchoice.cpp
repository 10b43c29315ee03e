#include "app/Help/ov_dialogchoice.h"

#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

namespace OV2 {

namespace {

std::mutex s_interceptorMutex;
std::function<bool(const DialogChoiceParameters&)> s_interceptor;

bool interceptorAllows(const DialogChoiceParameters& parameters)
{
    std::function<bool(const DialogChoiceParameters&)> interceptor;
    {
        std::lock_guard<std::mutex> lock(s_interceptorMutex);
        interceptor = s_interceptor;
    }
    return !interceptor || interceptor(parameters);
}

} // namespace

void setDialogChoiceInterceptor(std::function<bool(const DialogChoiceParameters&)> interceptor)
{
    std::lock_guard<std::mutex> lock(s_interceptorMutex);
    s_interceptor = std::move(interceptor);
}

bool dialogsAreNonInteractive()
{
    return qgetenv("ORVANE_NO_MODAL_DIALOGS") == "1" || currentSettings().headless();
}

void showDialogChoice(const DialogChoiceParameters& parameters)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        postToGuiThread([parameters]() { showDialogChoice(parameters); });
        return;
    }

    if (parameters.showDontShowAgain && currentSettings().dontShowAgain(parameters.dontShowAgainKey))
        return;
    if (!interceptorAllows(parameters))
        return;

    auto* dialog = new OV_DialogChoice(nullptr, parameters.text, parameters.title, true);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->setFixedWidth(parameters.width);
    dialog->setButtonsTexts(parameters.leftButtonText, parameters.middleButtonText, parameters.rightButtonText);

    const QPointer<OV_DialogChoice> guard(dialog);
    auto closeAfter = [guard](const std::function<void()>& action) {
        return [guard, action]() {
            if (action)
                action();
            if (guard)
                guard->close();
        };
    };
    QObject::connect(dialog, &OV_DialogChoice::leftButton, dialog, closeAfter(parameters.leftAction));
    QObject::connect(dialog, &OV_DialogChoice::middleButton, dialog, closeAfter(parameters.middleAction));
    QObject::connect(dialog, &OV_DialogChoice::rightButton, dialog, closeAfter(parameters.rightAction));
    const std::function<void()> cancelAction = parameters.cancelAction;
    QObject::connect(dialog, &OV_DialogChoice::cancelled, dialog, [cancelAction]() {
        if (cancelAction)
            cancelAction();
    });

    if (parameters.openLinks)
        dialog->enableLinksInText();
    else
        QObject::connect(dialog, &OV_DialogChoice::linkClicked, dialog, [](const QString& target) { openLink(target); });

    if (parameters.showDontShowAgain)
        dialog->setDontShowAgainOption(parameters.dontShowAgainKey, parameters.dontShowAgainText);

    if (!parameters.modal) {
        dialog->show();
        return;
    }
    if (dialogsAreNonInteractive()) {
        // Nobody can answer: show it without blocking and take the default
        // (middle) button, or cancel when it has none.
        qInfo().noquote() << "Dialog skipped (non-interactive): " + parameters.title;
        const bool hasDefault = !parameters.middleButtonText.isEmpty();
        dialog->show();
        QTimer::singleShot(0, dialog, [guard, hasDefault]() {
            if (!guard)
                return;
            if (hasDefault)
                guard->middleButtonWidget()->click();
            else
                guard->closeButtonWidget()->click();
        });
        return;
    }
    dialog->exec();
}

} // namespace OV2

OV_DialogChoice::OV_DialogChoice(QWidget* parent, const QString& text, const QString& title, bool ownerCloses)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ownerCloses(ownerCloses)
{
    if (ownerCloses)
        setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("OV_DialogChoice"));
    setWindowTitle(title);
    setStyleSheet(QStringLiteral(
        "OV_DialogChoice { background: #2b2b2b; border: 1px solid #444444; }"
        "QLabel { color: #e6e6e6; }"
        "QLabel#footnoteText { color: #8c8c8c; }"
        "QWidget#titleBar { background: #1f1f1f; }"
        "QPushButton { color: #e6e6e6; background: #3a3a3a; border: 1px solid #555555; padding: 4px 14px; }"
        "QPushButton:hover { border-color: #ffb11b; }"
        "QToolButton { color: #e6e6e6; border: none; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->installEventFilter(this);
    auto* titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(12, 6, 6, 6);
    m_title = new QLabel(title, m_titleBar);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_close = new QToolButton(m_titleBar);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    titleLayout->addWidget(m_title, 1);
    titleLayout->addWidget(m_close);
    root->addWidget(m_titleBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);
    root->addLayout(body);

    m_message = new QLabel(text, this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_message->setOpenExternalLinks(false);
    connect(m_message, &QLabel::linkActivated, this, &OV_DialogChoice::linkClicked);
    body->addWidget(m_message);

    m_footnote = new QWidget(this);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    auto* footLayout = new QHBoxLayout(m_footnote);
    footLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(m_footnote);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(14, 14));
    m_footnoteText = new QLabel(m_footnote);
    m_footnoteText->setObjectName(QStringLiteral("footnoteText"));
    m_footnoteText->setWordWrap(true);
    footLayout->addWidget(icon);
    footLayout->addWidget(m_footnoteText, 1);
    m_footnote->hide();
    body->addWidget(m_footnote);

    m_dontShowAgain = new QCheckBox(this);
    m_dontShowAgain->setObjectName(QStringLiteral("dontShowAgainCheckBox"));
    m_dontShowAgain->hide();
    body->addWidget(m_dontShowAgain);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_left = new QPushButton(this);
    m_left->setObjectName(QStringLiteral("leftButton"));
    m_middle = new QPushButton(this);
    m_middle->setObjectName(QStringLiteral("middleButton"));
    m_right = new QPushButton(this);
    m_right->setObjectName(QStringLiteral("rightButton"));
    for (QPushButton* b : {m_left, m_middle, m_right}) {
        b->setAutoDefault(false);
        b->hide();
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    body->addLayout(buttons);

    connect(m_left, &QPushButton::clicked, this, [this]() { onButton(&OV_DialogChoice::leftButton); });
    connect(m_middle, &QPushButton::clicked, this, [this]() { onButton(&OV_DialogChoice::middleButton); });
    connect(m_right, &QPushButton::clicked, this, [this]() { onButton(&OV_DialogChoice::rightButton); });
    connect(m_close, &QToolButton::clicked, this, [this]() {
        close();
        emit cancelled();
    });
    connect(m_dontShowAgain, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_dontShowAgainKey >= 0)
            OV2::currentSettings().setDontShowAgain(m_dontShowAgainKey, checked);
    });
}

void OV_DialogChoice::setButtonsTexts(const QString& left, const QString& middle, const QString& right)
{
    const std::pair<QPushButton*, QString> pairs[] = {{m_left, left}, {m_middle, middle}, {m_right, right}};
    for (const auto& [button, text] : pairs) {
        button->setText(text);
        button->setVisible(!text.isEmpty());
    }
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

void OV_DialogChoice::setDontShowAgainOption(int dontShowAgainKey, const QString& text)
{
    m_dontShowAgainKey = dontShowAgainKey;
    m_dontShowAgain->setText(text);
    m_dontShowAgain->setChecked(OV2::currentSettings().dontShowAgain(dontShowAgainKey));
    m_dontShowAgain->show();
}

void OV_DialogChoice::setFootnote(const QString& text)
{
    m_footnoteText->setText(text);
    m_footnote->setVisible(!text.isEmpty());
}

void OV_DialogChoice::enableLinksInText()
{
    m_message->setTextFormat(Qt::RichText);
    // The label handles its links itself, limited to web and mail links.
    disconnect(m_message, &QLabel::linkActivated, this, &OV_DialogChoice::linkClicked);
    connect(m_message, &QLabel::linkActivated, this, [](const QString& target) { OV2::openWebLink(target); });
}

void OV_DialogChoice::onButton(void (OV_DialogChoice::*signal)())
{
    emit(this->*signal)();
    if (!m_ownerCloses)
        accept();
}

void OV_DialogChoice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit leftButton();
        if (!m_ownerCloses)
            reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool OV_DialogChoice::eventFilter(QObject* watched, QEvent* event)
{
    // The title bar of a frameless dialog moves the dialog.
    if (watched == m_titleBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragOffset = e->globalPos() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging)
                move(static_cast<QMouseEvent*>(event)->globalPos() - m_dragOffset);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
