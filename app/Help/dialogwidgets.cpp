#include "app/Help/dialogwidgets.h"

#include "app/Interface/ov_widgets/plaintextedit.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace OV2 {

namespace {

const char* const recentUnselectedStyle = "#verticalFrame { border : none; margin-left : 0px; }"
                                          "#label_projectName { Font-size: 13px; Color: #e6e6e6; } ";
const char* const recentSelectedStyle = "#verticalFrame { border-left : 2px solid #ffb11b; margin-left : 10px; }"
                                        "#label_projectName { Font-size: 13px; Color: #ffb11b; } ";

// Escape closes the popup; an activated date closes it too.
class CalendarPopup : public QCalendarWidget
{
public:
    explicit CalendarPopup(QWidget* parent) : QCalendarWidget(parent)
    {
        setWindowFlag(Qt::Popup, true);
        setFixedSize(350, 240);
        setFirstDayOfWeek(Qt::Monday);
        setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(this, &QCalendarWidget::activated, this, [this] { close(); });
    }
    QDate marked;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QCalendarWidget::keyPressEvent(event);
    }
};

} // namespace

QPushButton* makeSectionTitleBar(QWidget* parent, const QString& title)
{
    auto* bar = new QPushButton(title, parent);
    bar->setFlat(true);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setIconSize(QSize(12, 12));
    return bar;
}

void setSectionTitleBarIcon(QPushButton* bar, const QString& path)
{
    bar->setIcon(path.isEmpty() ? QIcon() : QIcon(path));
}

QButtonGroup* makeThreeChoices(QWidget* container, const QString& left, const QString& middle, const QString& right)
{
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(container);
    group->setExclusive(true);
    const QString texts[] = {left, middle, right};
    for (int value = 0; value < 3; ++value) {
        auto* button = new QPushButton(texts[value], container);
        button->setObjectName(QStringLiteral("pb_choice%1").arg(value));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(22);
        layout->addWidget(button);
        group->addButton(button, value);
    }
    group->button(0)->setChecked(true);
    return group;
}

QTimeEdit* makeTimeEdit(QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setWrapping(true);
    return edit;
}

QPlainTextEdit* makePlainTextEdit(QWidget* parent) { return new OV2::PlainTextEdit(parent); }

QCalendarWidget* makeCalendarPopup(QWidget* parent) { return new CalendarPopup(parent); }

void highlightToday(QCalendarWidget* calendar)
{
    auto* popup = dynamic_cast<CalendarPopup*>(calendar);
    if (popup && popup->marked.isValid())
        calendar->setDateTextFormat(popup->marked, QTextCharFormat());
    QTextCharFormat today;
    today.setForeground(QColor(0xff, 0xb1, 0x1b));
    today.setFontUnderline(true);
    today.setFontWeight(QFont::Bold);
    const QDate date = QDate::currentDate();
    calendar->setDateTextFormat(date, today);
    if (popup)
        popup->marked = date;
}

QString recentProjectFolderText(const QFileInfo& file)
{
    const QString folder = file.path();
    const QStringList parts = folder.split(QLatin1Char('/'));
    if (file.absoluteFilePath().length() > 80 && parts.size() >= 4)
        return parts.first() + QStringLiteral("/.../") + parts.at(parts.size() - 2) + QLatin1Char('/') + parts.last();
    return folder;
}

QWidget* makeRecentProjectEntry(QWidget* parent, const QFileInfo& file)
{
    auto* entry = new QWidget(parent);
    entry->setProperty("filePath", file.absoluteFilePath());
    entry->setProperty("selected", false);
    auto* outer = new QVBoxLayout(entry);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(entry);
    frame->setObjectName(QStringLiteral("verticalFrame"));
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->setSpacing(1);
    auto* name = new QLabel(file.completeBaseName(), frame);
    name->setObjectName(QStringLiteral("label_projectName"));
    name->setTextFormat(Qt::PlainText);
    auto* path = new QLabel(recentProjectFolderText(file), frame);
    path->setObjectName(QStringLiteral("label_projectPath"));
    path->setTextFormat(Qt::PlainText);
    path->setStyleSheet(QStringLiteral("color: #a2a2a2; font-size: 11px;"));
    // The entry takes the clicks, not its labels.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(name);
    layout->addWidget(path);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setStyleSheet(QString::fromLatin1(recentUnselectedStyle));
    return entry;
}

QString recentProjectEntryPath(const QWidget* entry) { return entry->property("filePath").toString(); }

bool isRecentProjectEntrySelected(const QWidget* entry) { return entry->property("selected").toBool(); }

void setRecentProjectEntrySelected(QWidget* entry, bool selected)
{
    entry->setProperty("selected", selected);
    entry->setStyleSheet(QString::fromLatin1(selected ? recentSelectedStyle : recentUnselectedStyle));
}

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

} // namespace OV2
