/*
 * Pairs a checkable image button with a narrow combo box whose entry i stands for m_modes[i]. The
 * combo box holds the current index and the push button the checked state, and the signals of both
 * are passed on as the widget's own. A change of index reaches updateUiFromCurrentIndex(), which
 * puts the mode's images on the button and marks the entry in the list; the icon setters get there
 * through refresh().
 */
#include "app/Interface/ov_widgets/ov_customcheckabletoolbutton.h"

#include "app/Interface/ov_widgets/toolicons.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

// Plain pointers to child widgets: the parent widget owns and deletes them, so deleting this
// struct frees none of them.
struct OV_CustomCheckableToolButton::Ui
{
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* pbToggle = nullptr;
    QComboBox* cbMenu = nullptr;

    void setupUi(QWidget* w)
    {
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("OV_CustomCheckableToolButton"));
        w->setEnabled(true);
        w->resize(54, 34);
        w->setMinimumSize(54, 0);
        // Minimum and maximum are both 54, which fixes the width: 39 for the button and 14 for the
        // arrow make 53, so both fit. The height keeps Qt's largest value, meaning no limit.
        w->setMaximumSize(54, 16777215);
        w->setWindowTitle(QStringLiteral("Form"));
        w->setStyleSheet(QStringLiteral(
            "QComboBox { border: none; background: transparent; color: white; font-size: 12px; }\n"
            "QComboBox:disabled { background: transparent; color: #30ffffff; }\n"
            "QComboBox::down-arrow { image: url(:/icones/arrows/arrow_down_green_32x32_v2.png); width: 16px; "
            "height: 16px; background: transparent; border: none; }\n"
            "QComboBox::down-arrow:disabled { image: url(:/icones/arrows/arrow_down_B0B0B0_32x32_v2.png); }\n"
            "QComboBox::down-arrow:on, QComboBox::down-arrow:hover { top: 1px; }\n"
            "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 14px; "
            "background: transparent; border: none; }\n"
            "QComboBox QAbstractItemView { border: none; padding-left: 2px; selection-background-color: #ffb11b; "
            "selection-color: #232323; background: #3d3d3d; color: #e6e6e6; outline: none; }\n"
            "QComboBox::indicator { background: transparent; }"));
        horizontalLayout = new QHBoxLayout(w);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        pbToggle = new QPushButton(w);
        pbToggle->setObjectName(QStringLiteral("pb_toggle"));
        pbToggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pbToggle->setMinimumSize(39, 34);
        pbToggle->setMaximumSize(39, 34);
        pbToggle->setIconSize(QSize(39, 34));
        pbToggle->setCheckable(true);
        pbToggle->setStyleSheet(QStringLiteral(
            "QPushButton#pb_toggle { background: transparent; border: none; }\n"
            "QPushButton#pb_toggle:disabled { background: transparent; border: none; }\n"
            "QPushButton#pb_toggle:hover { }"));
        horizontalLayout->addWidget(pbToggle);
        cbMenu = new QComboBox(w);
        cbMenu->setObjectName(QStringLiteral("cb_menu"));
        cbMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        cbMenu->setMinimumSize(14, 34);
        cbMenu->setMaximumSize(14, 34);
        horizontalLayout->addWidget(cbMenu);
        QMetaObject::connectSlotsByName(w);
    }
};

OV_CustomCheckableToolButton::OV_CustomCheckableToolButton(QWidget* parent) : QWidget(parent), m_ui(new Ui)
{
    OV2::initToolIcons();
    m_ui->setupUi(this);
    // setStyle() does not take ownership, so the combo box is made the style's parent and deletes
    // it. If the style cannot be created, the combo box keeps the one it has.
    if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
        windows->setParent(m_ui->cbMenu);
        m_ui->cbMenu->setStyle(windows);
    }
    // These minimums also serve as the row size: addMode() reads them back for its size hints.
    m_ui->cbMenu->view()->setMinimumWidth(169);
    m_ui->cbMenu->view()->setMinimumHeight(25);
    m_ui->pbToggle->setChecked(false);

    // activated comes from a user's choice, even of the entry already current; currentIndexChanged
    // also follows a change made by code, but needs a different index.
    connect(m_ui->cbMenu, QOverload<int>::of(&QComboBox::activated), this, &OV_CustomCheckableToolButton::activated);
    connect(m_ui->cbMenu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OV_CustomCheckableToolButton::currentIndexChanged);
    connect(m_ui->pbToggle, &QPushButton::clicked, this, &OV_CustomCheckableToolButton::clicked);
    connect(m_ui->pbToggle, &QPushButton::toggled, this, &OV_CustomCheckableToolButton::toggled);
    connect(m_ui->pbToggle, &QPushButton::pressed, this, &OV_CustomCheckableToolButton::pressed);
    connect(m_ui->pbToggle, &QPushButton::released, this, &OV_CustomCheckableToolButton::released);
    connect(m_ui->cbMenu, QOverload<int>::of(&QComboBox::highlighted), this,
            &OV_CustomCheckableToolButton::updateUiFromHighlightedIndex);
    // Connected after the forwarding above, and direct slots run in connection order: a listener
    // to this widget's currentIndexChanged() runs before the button shows the new mode's images.
    connect(m_ui->cbMenu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OV_CustomCheckableToolButton::updateUiFromCurrentIndex);
    m_ui->pbToggle->installEventFilter(this);
}

OV_CustomCheckableToolButton::~OV_CustomCheckableToolButton() { delete m_ui; }

QPushButton* OV_CustomCheckableToolButton::button() const { return m_ui->pbToggle; }

QComboBox* OV_CustomCheckableToolButton::comboBox() const { return m_ui->cbMenu; }

int OV_CustomCheckableToolButton::addMode(const Mode& mode)
{
    // Must come before addItem(): the first entry becomes current inside that call and runs
    // updateUiFromCurrentIndex(0), which would return early on an empty m_modes and leave the
    // button without its image.
    m_modes.push_back(mode);
    const QString icon = m_useModeIcons ? mode.image : m_otherItemIcon;
    m_ui->cbMenu->addItem(QIcon(icon), mode.text);
    // Every row is written again, so a width given to setPopupWidth() between two additions
    // reaches the earlier rows too.
    const QSize hint(m_ui->cbMenu->view()->minimumWidth(), m_ui->cbMenu->view()->minimumHeight());
    for (int i = 0; i < m_ui->cbMenu->count(); ++i)
        m_ui->cbMenu->setItemData(i, hint, Qt::SizeHintRole);
    // Modes and entries grow together, so this is also the combo box index: the third mode returns
    // 2.
    return int(m_modes.size()) - 1;
}

int OV_CustomCheckableToolButton::currentIndex() const { return m_ui->cbMenu->currentIndex(); }

bool OV_CustomCheckableToolButton::isChecked() const { return m_ui->pbToggle->isChecked(); }

// Before the first mode is added the path is only stored, as refresh() finds no current index;
// addMode() then applies it.
void OV_CustomCheckableToolButton::setCurrentItemIcon(const QString& path)
{
    m_currentItemIcon = path;
    refresh();
}

// refresh() puts the plain current icon on the row, so the new path shows the next time the
// current entry is highlighted.
void OV_CustomCheckableToolButton::setHighlightedCurrentItemIcon(const QString& path)
{
    m_highlightedCurrentItemIcon = path;
    refresh();
}

void OV_CustomCheckableToolButton::setOtherItemIcon(const QString& path)
{
    m_otherItemIcon = path;
    refresh();
}

// Belongs before addMode() when entries are to carry their own images: turning it on leaves the
// icons of existing entries as they are. Turning it off marks the whole list again.
void OV_CustomCheckableToolButton::setUseModeIcons(bool use)
{
    m_useModeIcons = use;
    refresh();
}

void OV_CustomCheckableToolButton::setPopupWidth(int width) { m_ui->cbMenu->view()->setFixedWidth(width); }

void OV_CustomCheckableToolButton::setCurrentIndex(int idx) { m_ui->cbMenu->setCurrentIndex(idx); }

// Listeners get toggled() if the state changes, but not clicked().
void OV_CustomCheckableToolButton::setChecked(bool checked) { m_ui->pbToggle->setChecked(checked); }

void OV_CustomCheckableToolButton::refresh() { updateUiFromCurrentIndex(m_ui->cbMenu->currentIndex()); }

void OV_CustomCheckableToolButton::updateUiFromCurrentIndex(int index)
{
    // An index of -1, as when nothing is current, leaves the button with its last images.
    if (index < 0 || index >= int(m_modes.size()))
        return;
    const Mode& mode = m_modes[std::size_t(index)];
    // The order of the rules matters: they weigh the same, so the last match wins, and a button
    // both checked and disabled shows disabledImage.
    m_ui->pbToggle->setStyleSheet(QStringLiteral("QPushButton{image: url(") + mode.image + QStringLiteral(");}")
                                  + QStringLiteral("QPushButton:checked{image: url(") + mode.checkedImage
                                  + QStringLiteral(");}") + QStringLiteral("QPushButton:disabled{image: url(")
                                  + mode.disabledImage + QStringLiteral(");}"));
    m_ui->pbToggle->style()->unpolish(m_ui->pbToggle);
    m_ui->pbToggle->style()->polish(m_ui->pbToggle);
    if (m_useModeIcons)
        return;
    // With three modes and index 1, row 1 gets the current icon and rows 0 and 2 the other one.
    for (int i = 0; i < m_ui->cbMenu->count(); ++i)
        m_ui->cbMenu->setItemIcon(i, QIcon(i == index ? m_currentItemIcon : m_otherItemIcon));
}

// Only the current row changes. With entry 2 current, highlighting 2 gives it the highlighted
// icon, and moving on to 0 gives row 2 its plain current icon back.
void OV_CustomCheckableToolButton::updateUiFromHighlightedIndex(int index)
{
    if (index < 0 || index >= int(m_modes.size()) || m_useModeIcons)
        return;
    const int current = m_ui->cbMenu->currentIndex();
    if (current < 0)
        return;
    m_ui->cbMenu->setItemIcon(current, QIcon(index == current ? m_highlightedCurrentItemIcon : m_currentItemIcon));
}

bool OV_CustomCheckableToolButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->pbToggle) {
        if (event->type() == QEvent::Enter)
            emit hoveredChanged(true);
        else if (event->type() == QEvent::Leave)
            emit hoveredChanged(false);
    }
    // False lets the event go on to the button, which still needs enter and leave for its own
    // hover state.
    return false;
}
