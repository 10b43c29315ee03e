/*
 * Shows the default shortcuts as one two-column table per section. sections() holds the source
 * texts once; the constructor turns each section into two tables through makeTable, one with the
 * rows as written and one with the rows macRows rewords, and puts them in two containers inside
 * one scroll area. The section names double as keys: the constructor and macRows compare them to
 * pick out special cases. The tables themselves stand still, so the event filter hands wheel
 * events over them to the scroll area's bar. The close button and Escape both end in hideWindow.
 */
#include "app/Help/ov_shortcutswindow.h"

#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// One line of a table. The keys are shown as written, while the action is an English source text
// that is looked up in the translations when the tables are built.
struct Row
{
    const char* keys;
    const char* action;
};

// A section carries an object name for each of its two tables, so that no two tables share one.
// winName is also compared in macRows and in the constructor: renaming table_generalWin,
// table_controlsWin or table_outputWin here alone would silently drop that section's special
// handling.
struct Section
{
    const char* winName;
    const char* macName;
    const char* title;
    std::vector<Row> rows;
};

// Only marks the text for translation and leaves the literal unchanged. The lookup comes later
// through QCoreApplication::translate, which must name the same context, "OV_ShortcutsWindow", or
// the English text appears.
#define TR(text) QT_TRANSLATE_NOOP("OV_ShortcutsWindow", text)

// The Ctrl-worded set; the Cmd set is derived from it (macSection).
const std::vector<Section>& sections()
{
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid. The order here is the order on screen, and "Ctrl + Q" must remain the last row of the
    // general section because the constructor rewrites that section's last row by position.
    static const std::vector<Section> table = {
        {"table_generalWin", "table_generalMac", TR("General commands"),
         {{"Ctrl + N", TR("Create new project")},
          {"Ctrl + O", TR("Open existing project")},
          {"Ctrl + S", TR("Save project")},
          {"Ctrl + Shift + S", TR("Save project as...")},
          {"Ctrl + Z", TR("Undo")},
          {"Ctrl + Y or Ctrl + Shift + Z", TR("Redo")},
          {"Ctrl + C", TR("Copy")},
          {"Ctrl + V", TR("Paste Here")},
          {"Ctrl + Shift + V", TR("Paste in Place")},
          {"Ctrl + X", TR("Cut")},
          {"Ctrl + D", TR("Duplicate")},
          {"Delete", TR("Delete")},
          {"Alt + Letter", TR("Use the first letter of a menu name to open it")},
          {"Ctrl + ,", TR("Open Preferences")},
          {"Ctrl + Q", TR("Quit Orvane")}}},
        {"table_shapesWin", "table_shapeMac", TR("Drawing shapes"),
         {{"Shift + R", TR("Add rectangle")},
          {"Shift + O", TR("Add ellipse")},
          {"Shift + T", TR("Add triangle")},
          {"Shift + P", TR("Add player")}}},
        {"table_toolsWin", "table_toolsMac", TR("Creative tools"),
         {{"Ctrl + F", TR("Draw mode")},
          {"Ctrl + E", TR("Edit tool")},
          {"Ctrl + M", TR("Magnet tool")},
          {"Ctrl + Shift + Up", TR("Symmetry (mirror up)")},
          {"Ctrl + Shift + Down", TR("Symmetry (mirror down)")},
          {"Ctrl + Shift + Left", TR("Symmetry (mirror left)")},
          {"Ctrl + Shift + Right", TR("Symmetry (mirror right)")}}},
        {"table_resizeWin", "table_resizeMac", TR("Moving & resizing shapes"),
         {{"Shift + drag", TR("Move along X/Y axis")},
          {"Up, Down, Left or Right", TR("Nudge (hold Shift for a bigger increment)")},
          {"Alt + drag", TR("Duplicate")},
          {"Scale Cursor + Shift + drag", TR("Resize along X/Y axis")},
          {"Rotate Cursor + Shift + drag", TR("Incremental rotation of 15\u00b0")},
          {"Tab", TR("Select next shape point clockwise")},
          {"Shift + Tab", TR("Select previous shape point clockwise")}}},
        {"table_layersWin", "table_layersMac", TR("Layers"),
         {{"Ctrl + Delete", TR("Delete active group")},
          {"Ctrl + Up", TR("Move shape forward")},
          {"Ctrl + Down", TR("Move shape backward")},
          {"Ctrl + L", TR("Lock selected shapes")},
          {"Ctrl + U", TR("Unlock selected shapes")},
          {"Ctrl + Shift + L", TR("Lock all shapes")},
          {"Ctrl + Shift + U", TR("Unlock all shapes")},
          {"Ctrl + H", TR("Hide selected shapes")},
          {"Ctrl + Shift + H", TR("Show all shapes")},
          {"Alt + click on any group expand/collapse arrow", TR("Expand/Collapse all groups")}}},
        {"table_seqWin", "table_seqMac", TR("Sequencer"),
         {{"Shift + scroll", TR("Horizontal scroll in sequences module or timeline")},
          {"Double-click on sequence addition button (+)", TR("Create a new sequence and play it directly")}}},
        {"table_viewWin", "table_viewMac", TR("View"),
         {{"Space + drag", TR("Move work area")},
          {"Ctrl + (+)", TR("Zoom in on work area")},
          {"Ctrl + (-)", TR("Zoom out on work area")},
          {"Ctrl + 0", TR("Zoom to fit")}}},
        {"table_outputWin", "table_outputMac", TR("Output"), {{"Ctrl + Shift + B", TR("Blackout")}}},
        {"table_controlsWin", "table_controlsMac", TR("External controls"),
         {{"Ctrl + /", TR("Open default keyboard shortcuts list")}}},
    };
    return table;
}

#undef TR

// The Cmd-worded rows of a section: Ctrl becomes Cmd, with the few rows
// that differ on that keyboard.
std::vector<std::pair<QString, QString>> macRows(const Section& s)
{
    std::vector<std::pair<QString, QString>> rows;
    const QString name = QString::fromLatin1(s.winName);
    for (const Row& r : s.rows) {
        // The replacement comes first and covers each occurrence, so "Ctrl + Y or Ctrl + Shift +
        // Z" becomes "Cmd + Y or Cmd + Shift + Z". The comparisons below therefore have to be
        // written with Cmd; one against "Ctrl + F" would match nothing.
        QString keys = QString::fromUtf8(r.keys).replace(QStringLiteral("Ctrl"), QStringLiteral("Cmd"));
        QString action = QCoreApplication::translate("OV_ShortcutsWindow", r.action);
        // Menus are not opened by letter on that keyboard, so the row is left out: the general
        // section has 15 rows in the one set and 14 in the other. Row numbers of the two tables
        // differ from here on.
        if (name == QLatin1String("table_generalWin") && keys == QLatin1String("Alt + Letter"))
            continue;
        // The comparison takes the whole text, so only the bare key matches. "Cmd + Delete" passes
        // this test unchanged and is reworded by the next one.
        if (keys == QLatin1String("Delete"))
            keys = QStringLiteral("Backspace");
        if (keys == QLatin1String("Cmd + Delete"))
            keys = QStringLiteral("Cmd + Backspace");
        // The action was already translated above, so a differing wording has to be translated
        // again from its own source text.
        if (keys == QLatin1String("Cmd + F"))
            action = QCoreApplication::translate("OV_ShortcutsWindow", "Draw tool");
        if (keys == QLatin1String("Cmd + M"))
            action = QCoreApplication::translate("OV_ShortcutsWindow", "Magnet mode");
        rows.emplace_back(keys, action);
    }
    return rows;
}

// Makes a table that is as tall as its rows and takes no focus, selection or edits. The parent
// owns it; the caller still has to put it in a layout. The row order is kept as given, which lets
// the constructor address the last row afterwards.
QTableWidget* makeTable(QWidget* parent, const char* name, const QString& title,
                        const std::vector<std::pair<QString, QString>>& rows)
{
    auto* table = new QTableWidget(int(rows.size()), 2, parent);
    table->setObjectName(QString::fromLatin1(name));
    // The section title is the header of the keys column. The second column gets an empty header
    // text, since Qt would otherwise show the column number there.
    auto* head = new QTableWidgetItem(title);
    head->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setHorizontalHeaderItem(0, head);
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(QString()));
    table->verticalHeader()->hide();
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setHighlightSections(false);
    }
    // Two columns of 280 make 560, the maximum width the constructor gives to both containers, so
    // the columns fit without a horizontal scroll bar.
    table->horizontalHeader()->setDefaultSectionSize(280);
    table->horizontalHeader()->setMinimumSectionSize(280);
    // The row height of 25 is used again in the fixed height at the end of this function; the two
    // have to change together.
    table->verticalHeader()->setDefaultSectionSize(25);
    table->verticalHeader()->setMinimumSectionSize(25);
    table->setShowGrid(false);
    table->setAlternatingRowColors(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSortingEnabled(false);
    table->setWordWrap(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // The font is copied from the table and only made bold, and it is set on the key items one by
    // one, so the action column keeps the normal weight.
    QFont bold = table->font();
    bold.setBold(true);
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* keys = new QTableWidgetItem(rows[size_t(i)].first);
        keys->setFont(bold);
        table->setItem(i, 0, keys);
        table->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].second));
    }
    // No table scrolls: the wheel over one goes on to the outer list.
    table->verticalScrollBar()->setEnabled(false);
    // The height is the header's hint plus 25 for each row plus 4: the four rows of the shapes
    // section give the header and 104 pixels. With scrolling off, a row beyond this height could
    // not be reached.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + 25 * int(rows.size()) + 4);
    return table;
}

} // namespace

OV_ShortcutsWindow::OV_ShortcutsWindow(QWidget* parent) : QDialog(parent)
{
    OV2::setFramelessFromTheStart(this);
    setObjectName(QStringLiteral("OV_ShortcutsWindow"));
    setWindowTitle(tr("Dialog"));
    resize(630, 550);
    setStyleSheet(
        OV2::framelessDialogStyle(QStringLiteral("OV_ShortcutsWindow"),
                                  OV2::PanelWidget::Frame, QStringLiteral("width: 66px; height: 18px;"))
        + QStringLiteral(
            "QLabel { color: white; }"
            "QScrollArea { background: transparent; border: none; }"
            "QScrollBar:vertical { border: none; width: 6px; background: transparent; }"
            "QScrollBar::handle:vertical { background: #555555; border-radius: 3px; margin: 3px 0px 3px 0px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; background: transparent; }"
            "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { width: 10px; height: 10px;"
            " background: transparent; border: none; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
            "QTableWidget { color: white; font-size: 11px; border: none;"
            " border-bottom: 2px solid #2c2c2c; border-right: 2px solid #2c2c2c; }"
            "QTableWidget::item { border-left: 2px solid #2c2c2c; border-top: 2px solid #2c2c2c; padding-left: 6px; }"
            "QHeaderView::section { background-color: #3d3d3d; color: white; font-weight: bold; text-align: left;"
            " padding-left: 8px; border: 2px solid #2c2c2c; }"
            "QHeaderView::section:first { border-right: none; } QHeaderView::section:last { border-left: none; }"));

    const OV2::DialogPanel panel = OV2::addTitledDialogPanel(this);
    QWidget* content = panel.panel;
    // A table's 560, the list's side margins of 16 and 10, the scroll bar's 6 and the frame's
    // right margin of 4 add up to 596, which stays within this limit before the panel layout's own
    // margins.
    content->setMaximumWidth(602);
    QVBoxLayout* contentLayout = panel.layout;
    m_titleBar = panel.titleBar;

    auto* shortcuts = new QFrame(content);
    shortcuts->setObjectName(QStringLiteral("frame_shortcuts"));
    shortcuts->setFrameShape(QFrame::StyledPanel);
    shortcuts->setFrameShadow(QFrame::Raised);
    shortcuts->setStyleSheet(QStringLiteral("border: none;"));
    contentLayout->addWidget(shortcuts);
    auto* shortcutsLayout = new QVBoxLayout(shortcuts);
    shortcutsLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    shortcutsLayout->setSpacing(0);
    shortcutsLayout->setContentsMargins(0, 9, 4, 0);

    m_scrollArea = new QScrollArea(shortcuts);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setMinimumHeight(83);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list follows the width of the viewport, so only the vertical direction ever scrolls.
    m_scrollArea->setWidgetResizable(true);
    shortcutsLayout->addWidget(m_scrollArea);
    // Made without a parent: setWidget further down hands it to the scroll area, which then owns
    // it and everything in it. Its layout is filled before that call.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    list->setStyleSheet(QStringLiteral("background-color: transparent;"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setObjectName(QStringLiteral("verticalLayout_7"));
    listLayout->setSpacing(9);
    listLayout->setContentsMargins(16, 0, 10, 20);

    auto* textInfo = new QWidget(list);
    textInfo->setObjectName(QStringLiteral("widget_textInfo"));
    textInfo->setFixedHeight(40);
    auto* textLayout = new QHBoxLayout(textInfo);
    textLayout->setObjectName(QStringLiteral("horizontalLayout"));
    textLayout->setSpacing(0);
    textLayout->setContentsMargins(11, 0, 0, 0);
    // The pieces are joined into one rich text, so the arrows are written as &gt; entities. A
    // translation has to keep the entities, as its text is read as markup too.
    auto* info = new QLabel(
        tr("Here is the list of the software default shortcuts. You can also set your own custom shortcuts. ")
            + QStringLiteral("<br>") + tr("See ")
            + QStringLiteral("<span style=\"color: #ffffff; font-weight: 600;\">")
            + tr("Controls -&gt; Controls Settings... -&gt; Keyboard") + QStringLiteral("</span>."),
        textInfo);
    info->setObjectName(QStringLiteral("label_info"));
    info->setTextFormat(Qt::RichText);
    info->setStyleSheet(QStringLiteral("font-size: 12px;\ncolor: #cccccc;"));
    textLayout->addWidget(info);
    listLayout->addWidget(textInfo);

    // Both sets are built on each platform. This one is hidden at the end of the constructor, and
    // shownTables looks only into the other container.
    m_mac = new QWidget(list);
    m_mac->setObjectName(QStringLiteral("widget_mac"));
    m_mac->setMaximumWidth(560);
    m_mac->setStyleSheet(QStringLiteral("QFrame\n{\n\tbackground-color: #505050;\n}\nborder: none;"));
    auto* macLayout = new QVBoxLayout(m_mac);
    macLayout->setObjectName(QStringLiteral("layout_mac"));
    macLayout->setSpacing(20);
    macLayout->setContentsMargins(0, 0, 0, 0);
    m_windows = new QWidget(list);
    m_windows->setObjectName(QStringLiteral("widget_windows"));
    m_windows->setMaximumWidth(560);
    // QTableWidget derives from QFrame, so this rule reaches the tables and gives them their grey
    // over the transparent list.
    m_windows->setStyleSheet(QStringLiteral("QFrame\n{\n\tbackground-color: #505050;\n}"));
    auto* windowsLayout = new QVBoxLayout(m_windows);
    windowsLayout->setObjectName(QStringLiteral("layout_windows"));
    windowsLayout->setSpacing(20);
    windowsLayout->setContentsMargins(0, 0, 0, 0);

    // The product name is filled in at run time, so this text replaces the action that the general
    // section's last row got from the table of sections.
    const QString quit = tr("Quit %1").arg(OV2::productName());
    for (const Section& s : sections()) {
        std::vector<std::pair<QString, QString>> rows;
        for (const Row& r : s.rows)
            rows.emplace_back(QString::fromUtf8(r.keys), QCoreApplication::translate("OV_ShortcutsWindow", r.action));
        const QString title = QCoreApplication::translate("OV_ShortcutsWindow", s.title);
        QTableWidget* win = makeTable(m_windows, s.winName, title, rows);
        // macRows translates its own actions, so it takes the section itself and not the rows
        // prepared above. The title is the same for both tables.
        QTableWidget* mac = makeTable(m_mac, s.macName, title, macRows(s));
        windowsLayout->addWidget(win);
        macLayout->addWidget(mac);
        // The last row is found through each table's own row count, since the quit row is at index
        // 14 in one table and at 13 in the other.
        if (QLatin1String(s.winName) == QLatin1String("table_generalWin")) {
            win->item(win->rowCount() - 1, 1)->setText(quit);
            mac->item(mac->rowCount() - 1, 1)->setText(quit);
        }
        if (QLatin1String(s.winName) == QLatin1String("table_controlsWin")) {
            win->setMaximumHeight(52);
            mac->setMaximumHeight(52);
        }
        // Hidden and not left out, so the table keeps its place among the container's children:
        // index 7 of the nine that shownTables returns.
        if (QLatin1String(s.winName) == QLatin1String("table_outputWin")) {
            win->hide();
            mac->hide();
        }
    }
    // Top alignment keeps each container at its own height; without it the layout could stretch it
    // over spare room.
    listLayout->addWidget(m_mac, 0, Qt::AlignTop);
    listLayout->addWidget(m_windows, 0, Qt::AlignTop);
    m_mac->hide();
    m_scrollArea->setWidget(list);
    // Runs once all tables exist, since a table added later would not be watched. The search goes
    // through both containers, the hidden one included. The filter sits on the viewport because a
    // scrolling view receives its wheel events there and not on its frame.
    for (QTableWidget* table : list->findChildren<QTableWidget*>())
        table->viewport()->installEventFilter(this);

    OV2::finishFramelessDialog(this, true, m_titleBar, tr("Software Keyboard Shortcuts"), false);
    connect(m_titleBar, &OV_DialogTitleBar::closePbReleased, this, &OV_ShortcutsWindow::hideWindow);
}

OV_ShortcutsWindow::~OV_ShortcutsWindow() = default;

// makeTable creates the tables with m_windows as their parent, so looking at direct children is
// enough. The result follows the child order, which is the order of sections(); calling raise() or
// lower() on a table would change it.
QList<QTableWidget*> OV_ShortcutsWindow::shownTables() const
{
    return m_windows->findChildren<QTableWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// hide() sends no close event, so the window and its scroll position are there again at the next
// show().
void OV_ShortcutsWindow::hideWindow() { hide(); }

bool OV_ShortcutsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A table never scrolls: the wheel over it scrolls the list.
    if (event->type() == QEvent::Wheel) {
        // sendEvent delivers at once and leaves the event with its sender, so passing the same
        // object on is fine. Returning true then keeps the table's viewport from handling the
        // wheel a second time.
        QCoreApplication::sendEvent(m_scrollArea->verticalScrollBar(), event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OV_ShortcutsWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject(). Taking the key first sends it through the same
    // slot as the title bar's close button; other keys keep QDialog's behaviour.
    if (event->key() == Qt::Key_Escape) {
        hideWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}
