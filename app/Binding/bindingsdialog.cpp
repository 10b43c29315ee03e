/*
 * Builds the Controls window and the page frame that each controller protocol fills, and links
 * both to the binding controller. Work per protocol goes through compile-time walks over
 * ControllerProtocolList, so a record type picks its page, its services and its learn switch. The
 * binding controller changes rows through DialogActionRows, and the pages reach back through the
 * BindingPageServices they get at construction. Whether a protocol learns is kept in its
 * LearnModeSwitch, not in the widgets: editAssignments sets the switches first, then has the pages
 * bring their buttons in line with them.
 */
#include "app/Binding/bindingsdialog.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/connectionsmanager.h"
#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/dialogframe.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/Interface/ov_widgets/ov_dialogtitlebar.h"
#include "app/Interface/ov_widgets/ov_settingssectiontitlebar.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/windowservices.h"
#include "app/midisettingsdialog.h"
#include "app/usermessages.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/interface/learnablebase.h"
#include "src/ressource/input.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iterator>
#include <map>
#include <type_traits>
#include <vector>

namespace OV2 {

namespace {

// Not owned. Null until a dialog's constructor has finished and again once that dialog is
// destroyed, so callers of bindingsDialog() must expect null.
BindingsDialog* theDialog = nullptr;

// f(page) for each page of the dialog, typed, in list order.
template<class F>
void forEachPage(const BindingsDialog& dialog, F&& f)
{
    // f is called once per protocol, so it is not forwarded: moving from it at the first page
    // could leave the later ones an emptied callable.
    ControllerProtocolList::forEach([&dialog, &f](auto tag) { f(dialog.page<typename decltype(tag)::type>()); });
}

// Asked anew at each call instead of being kept, so a page works with the render side the
// controller has at that moment. The result is tested for null before use in retune.
GLManager* windowGl()
{
    return BindingController::instance().renderSide();
}

// Returned by reference because it is both read and assigned through this function. The local
// static is made at first use, so it does not depend on the order in which globals are set up.
std::function<void()>& modifiedNotifier()
{
    static std::function<void()> notifier;
    return notifier;
}

// A notifier that is set takes the whole job and the project manager is then not told. With
// neither a notifier nor a window that has a project manager, the call does nothing.
void markProjectModified()
{
    if (modifiedNotifier()) {
        modifiedNotifier()();
        return;
    }
    if (OV2::WindowServices* window = OV2::WindowServices::existing(); window && window->projectManager())
        window->projectManager()->markModified();
}

// T is a protocol's record type. The services capture nothing and look up the controller, the
// render side or the loading registry when called, so they hold no pointer that could go stale.
template<class T>
BindingPageServices servicesFor()
{
    BindingPageServices s;
    s.followAction = [](int actionId, BindingWidget* row) {
        // The row is the receiver, so Qt drops the connection when either the action or the row is
        // destroyed. An id without an action leaves the row unconnected.
        if (AssignableAction* action = BindingController::instance().assignableAction(actionId))
            QObject::connect(action, &AssignableAction::nameChanged, row, &BindingWidget::setCommand);
    };
    s.inputsOf = [](int actionId) {
        std::vector<RessourceID> ids;
        // An action can have ressources of several protocols; the cast keeps those of T alone. For
        // an action with one MIDI and one OSC input, the MIDI page gets one id.
        for (Ressource* r : BindingController::instance().connectionsManager().ressourcesOfAction(actionId))
            if (auto* input = dynamic_cast<Input<T>*>(r))
                ids.push_back(input->ressourceId());
        return ids;
    };
    s.retune = [](RessourceID input, const BindingWidget* row) {
        const auto* typed = dynamic_cast<const RecordBindingWidget<T>*>(row);
        // Nothing is sent without a render side, or when the row is null or shows another
        // protocol's record.
        if (GLManager* gl = windowGl(); gl && typed)
            BindingProtocol<T>::setRecord(*gl, input, typed->record());
    };
    s.removeBinding = [](int actionId) {
        BindingController::instance().removeProtocolBinding(BindingProtocol<T>::protocol, actionId);
    };
    s.markModified = &markProjectModified;
    s.renderSide = &windowGl;
    s.pendingBinding = [](const QString& command) { return projectLoadingRegistry().pendingBindingFor(command); };
    s.putPendingBinding = [](const Binding& binding) { projectLoadingRegistry().putPendingBinding(binding); };
    s.erasePendingBinding = [](const QString& command) { projectLoadingRegistry().erasePendingBinding(command); };
    return s;
}

// The binding controller's rows of its actions: the pages of the dialog.
class DialogActionRows final : public ActionBindingRows
{
public:
    explicit DialogActionRows(BindingsDialog& dialog) : m_dialog(dialog) {}

    // Gives one row per part, each on its protocol's page: a binding with a MIDI and an OSC part
    // adds two rows that share the same id.
    void addActionRow(int id, const QString& command, const Binding& record, const RangedSettings* range) override
    {
        forEachPart(record, [&](const auto& part) { add(id, command, part, range); });
    }
    // A part missing from the record leaves that protocol's row as it stands; taking a row away is
    // the work of removeRowsOfAction.
    void updateActionRow(int id, const Binding& record) override
    {
        forEachPart(record, [&](const auto& part) { update(id, part); });
    }
    void removeRowsOfAction(LearnProtocol protocol, int id) override
    {
        // The protocol is known only at run time while the pages are typed at compile time, so the
        // pages are walked and the one that matches acts.
        forEachPage(m_dialog, [protocol, id](auto& page) {
            if (page.protocol() == protocol)
                page.removeRowsOfAction(id);
        });
    }
    void removeMissingRows(const QString& command) override { m_dialog.removeMissingRows(command); }

private:
    // f(part) for each part the binding has.
    template<class F>
    static void forEachPart(const Binding& record, F&& f)
    {
        // Empty parts are passed over, so f gets a real record each time and is not called for a
        // binding without parts.
        Binding::Protocols::forEach([&](auto tag) {
            if (const auto& part = record.template part<typename decltype(tag)::type>())
                f(*part);
        });
    }
    template<class T>
    void add(int id, const QString& command, const T& record, const RangedSettings* range)
    {
        m_dialog.page<T>().addActionRow(id, command, &record, range);
    }
    template<class T>
    void update(int id, const T& record)
    {
        // An update does not create a row: if the page has none for this action, the part is
        // skipped.
        if (m_dialog.page<T>().row(id))
            m_dialog.page<T>().updateActionRow(id, record);
    }

    // The dialog owns this object through m_actionRows, so the reference does not outlive its
    // target.
    BindingsDialog& m_dialog;
};

// The pages delete all their assignments one after the other, in the order
// of their protocols' learn values (MIDI, keyboard, OSC, Art-Net), each once
// the one before is done; then done.
void deleteAllInOrder(QPointer<BindingsDialog> dialog, std::size_t index, std::function<void()> done)
{
    // Built at the first call and kept, since the protocol list is fixed at compile time.
    static const std::vector<LearnProtocol> order = [] {
        std::vector<LearnProtocol> protocols;
        ControllerProtocolList::forEachByLearnValue([&protocols](auto tag) {
            protocols.push_back(ProtocolRow<typename decltype(tag)::type>::protocol);
        });
        return protocols;
    }();
    // With four protocols, indexes 0 to 3 delete one page each and index 4 ends the chain. A
    // dialog destroyed in between ends it early, and done is still called so that the caller is
    // not left waiting.
    if (!dialog || index == order.size()) {
        if (done)
            done();
        return;
    }
    // The handler is mutable because it moves done on to the next step. A page must therefore call
    // it once: not calling it would stop the chain, and a second call would find done already
    // moved away.
    dialog->pageOf(order[index]).deleteAllAssignments([dialog, index, done = std::move(done)]() mutable {
        deleteAllInOrder(dialog, index + 1, std::move(done));
    });
}

// A settings dialog shown inside a page: no window of its own, no buttons
// that would close it, and Escape goes on to the Controls window.
class HostedPanelKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested before the cast, since the event is a QKeyEvent only for key events.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // A QDialog answers Escape by rejecting itself, which would hide the panel inside its
        // page. The event is sent to the enclosing window instead, and returning true keeps it
        // from the panel.
        QCoreApplication::sendEvent(static_cast<QWidget*>(watched)->window(), event);
        return true;
    }
};

void hostSettingsDialog(BindingPageBase& page, QDialog* panel)
{
    panel->setSizeGripEnabled(false);
    // Told apart from the same settings' own window, which the menu opens.
    panel->setObjectName(panel->objectName() + QStringLiteral("Panel"));
    // Must come before show(): it makes the panel a child widget of the page, and shown earlier
    // the panel would open as a window of its own.
    page.setSettingsPanel(panel);
    if (auto* close = panel->findChild<QPushButton*>(QStringLiteral("closeButton")))
        close->hide();
    for (QDialogButtonBox* box : panel->findChildren<QDialogButtonBox*>())
        for (const QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
            if (QPushButton* button = box->button(which))
                button->hide();
    // The panel is the filter's parent, so the filter is deleted with it.
    panel->installEventFilter(new HostedPanelKeys(panel));
    // Changing a widget's parent hides it in Qt, so the panel has to be shown explicitly.
    panel->show();
}

// The protocols in page, tab and menu order.
const std::vector<BindingPageEntry>& editEntries()
{
    // This order is shared by index: tab buttons and menu actions are added in step with these
    // entries, and entry i is later matched with button i or action i.
    static const std::vector<BindingPageEntry> entries = bindingPageEntries(ControllerProtocolList());
    return entries;
}

const QString& controlsStyleSheet()
{
    // The selectors match object names set in the code, so renaming a widget there silently loses
    // its style. The pending and highlight selectors read dynamic properties, which Qt evaluates
    // when a widget is polished.
    static const QString sheet = QStringLiteral(
        "QScrollBar:vertical { border: none; width: 6px; background: #1d1d1d; }"
        "QScrollBar::handle:vertical { background: #555555; border-radius: 3px; margin: 3px 0px 3px 0px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; height: 0px; }"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical"
        " { border: none; width: 10px; height: 10px; background: transparent; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QFrame#frame_content { background-color: #2c2c2c; }"
        "QFrame#frame_controlsTab { background: #606060; }"
        "QFrame#frame_controlsTab QPushButton { background: #202020; color: #aeaeae; border: 1px solid #111111;"
        " border-top: none; border-right: none; border-radius: 0px; }"
        "QFrame#frame_controlsTab QPushButton:checked { background: #606060; color: #ffffff;"
        " border-bottom: 1px solid #282828; }"
        "QWidget#widget_table { background: #3d3d3d; border: 1px solid #1e1e1e; border-radius: 4px; }"
        "QWidget#widget_tableHeader { background: transparent; border: none; border-bottom: 1px solid #1e1e1e; }"
        "QWidget#widget_tableHeader QLabel { background: transparent; border: none; font-weight: bold; }"
        "QScrollArea#scrollArea { background: transparent; border: none; }"
        "QWidget#scrollAreaWidgetContents { background: #3d3d3d; border-bottom-left-radius: 2px; }"
        "QPushButton#pb_learn, QPushButton#pb_reset { font-size: 11px; padding: 0px 8px; }"
        "QPushButton#pb_learn, QPushButton#pb_OSCActivate { background: #3d3d3d; color: #a2a2a2;"
        " border: 1px solid #111111; border-radius: 4px; font-size: 11px; }"
        "QPushButton#pb_learn:checked, QPushButton#pb_OSCActivate:checked { background: #ffb11b; color: #232323; }"
        "QWidget#sb_inputPort, QWidget#sb_outputPort, QWidget#sb_subnet, QWidget#sb_universe { color: white;"
        " background: #1e1e1e; border: 1px solid #111111; border-radius: 2px; font-size: 11px; }"
        "QLineEdit#textbox_ipAddress { color: white; font-size: 11px; background: #1e1e1e;"
        " border: 1px solid #111111; border-radius: 3px; padding-left: 6px; }"
        "QLabel#command[pending=\"true\"] { color: #e04040; }"
        "QWidget#bindingRow { background: #2c2c2c; border-bottom: 1px solid #111111; }"
        "QWidget#bindingRow[highlight=\"true\"] { background: #707070; }");
    return sheet;
}

} // namespace

// ---- BindingPageBase.

BindingPageBase::BindingPageBase(QWidget* page, LearnProtocol protocol, const QString& title, const PageForm& form)
    : m_page(page)
    , m_protocol(protocol)
    , m_title(title)
    , m_connections(std::make_unique<ConnectionsManager>(
          [] { return windowGl(); }, [] { return BindingController::instance().dropsControllerValues(); }))
{
    // The assignments line and the table share this one container so that the Controls bar can
    // fold them as a whole.
    m_controls = new QWidget(page);
    m_controls->setObjectName(QStringLiteral("widget_controls"));
    m_controls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);

    // "Assignments", the learn switch and "Delete all assignments".
    auto* assignments = new QWidget(m_controls);
    assignments->setObjectName(QStringLiteral("widget_assignments"));
    auto* assignmentsRow = new QHBoxLayout(assignments);
    assignmentsRow->setSpacing(6);
    assignmentsRow->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Assignments"), assignments);
    caption->setObjectName(QLatin1String(form.captionName));
    caption->setMinimumWidth(form.captionWidth);
    m_learn = new QPushButton(QLatin1String(form.learnText), assignments);
    m_learn->setObjectName(QStringLiteral("pb_learn"));
    m_learn->setCheckable(true);
    m_learn->setMinimumSize(form.learnWidth, 20);
    m_learn->setToolTip(QStringLiteral("Click a control, then move a knob, press a key or send a message"));
    m_deleteAll = new QPushButton(QStringLiteral("Delete all assignments"), assignments);
    m_deleteAll->setObjectName(QStringLiteral("pb_reset"));
    m_deleteAll->setMinimumSize(232, 20);
    assignmentsRow->addWidget(caption, 0, Qt::AlignLeft | Qt::AlignVCenter);
    assignmentsRow->addWidget(m_learn, 0, Qt::AlignLeft);
    assignmentsRow->addStretch(1);
    assignmentsRow->addWidget(m_deleteAll, 0, Qt::AlignRight);

    // The table: a header naming the columns over the scrolled rows.
    auto* table = new QWidget(m_controls);
    table->setObjectName(QStringLiteral("widget_table"));
    table->setAttribute(Qt::WA_StyledBackground, true);
    table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setSpacing(0);
    tableLayout->setContentsMargins(1, 0, 1, 1);
    auto* header = new QWidget(table);
    header->setObjectName(QStringLiteral("widget_tableHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setFixedHeight(25);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setSpacing(0);
    headerRow->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < form.columns.size(); ++i) {
        const PageColumn& column = form.columns[i];
        // A separator goes before each column but the first: three columns get two lines,
        // line_header_1 and line_header_2.
        if (i > 0) {
            auto* line = new QFrame(header);
            line->setObjectName(QStringLiteral("line_header_%1").arg(i));
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setFixedWidth(1);
            headerRow->addWidget(line);
        }
        auto* label = new QLabel(QLatin1String(column.text), header);
        label->setObjectName(QLatin1String(column.name));
        label->setMargin(6);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A column with a width above zero is fixed; one with zero gets stretch 1 below and takes
        // the room the fixed ones leave.
        if (column.width > 0)
            label->setFixedWidth(column.width);
        headerRow->addWidget(label, column.width > 0 ? 0 : 1);
    }
    m_scroll = new QScrollArea(table);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always shown the room for the rows keeps one width, so their columns do not
    // shift when the list grows past the visible height.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    auto* rows = new QWidget(m_scroll);
    rows->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch keeps the rows at the top and must stay the last item, because insertRow places
    // new rows just before it.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(rows);
    tableLayout->addWidget(header);
    tableLayout->addWidget(m_scroll, 1);

    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(8, 0, 0, 0);
    controls->setSpacing(9);
    controls->addWidget(assignments);
    controls->addWidget(table, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(9);
    layout->addWidget(m_controls, 1);
    // With the controls folded the room below stays empty.
    layout->addStretch(0);
}

BindingPageBase::~BindingPageBase() = default;

// Replaces the panel in the page. The earlier one is deleted, the new one becomes a child of the
// page widget, and null leaves the page without a panel while bars already made stay.
void BindingPageBase::setSettingsPanel(QWidget* panel)
{
    delete m_settings;
    m_settings = panel;
    if (!panel)
        return;
    // A child widget, also when it was made as a dialog of this page.
    panel->setParent(m_page, panel->windowFlags() & ~Qt::WindowType_Mask);
    // The cast relies on the constructor having given the page a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_page->layout());
    // The two bars are made with the first panel and reused by later ones, so a page that never
    // had a panel shows no bars.
    if (!m_settingsBar) {
        const auto makeBar = [this](const char* name, const char* title) {
            auto* bar = new OV_SettingsSectionTitleBar(m_page);
            bar->setObjectName(QLatin1String(name));
            bar->setTitle(QLatin1String(title));
            bar->setIcon(QStringLiteral(":/icones/arrows/arrow90_32x32.png"));
            bar->setFixedHeight(28);
            return bar;
        };
        m_settingsBar = makeBar("widget_settingsSection", "Settings");
        m_controlsBar = makeBar("widget_controlsSection", "Controls");
        // Settings bar, (panel), Controls bar, controls.
        layout->insertWidget(0, m_settingsBar);
        layout->insertWidget(1, m_controlsBar);
    }
    // The bars are at 0 and 1 here, so the panel pushes the Controls bar to 2 and the controls to
    // 3. Deleting an earlier panel took it out of the layout, so index 1 is right again for its
    // successor.
    layout->insertWidget(1, panel);
}

void BindingPageBase::toggleSettingsSection()
{
    // Both are tested, since the bar stays after the panel was taken away with null.
    if (m_settingsBar && m_settings)
        m_settingsBar->toggleSection(m_settings);
}

void BindingPageBase::toggleControlsSection()
{
    if (m_controlsBar)
        m_controlsBar->toggleSection(m_controls);
}

void BindingPageBase::setLearnSwitch(std::function<void(LearnProtocol, bool)> learnSwitch)
{
    m_learnSwitch = std::move(learnSwitch);
}

// The dialog's switch, when set, does everything, including turning the other protocols off.
// Without one, the page changes its own protocol alone.
void BindingPageBase::switchLearning(bool on)
{
    if (m_learnSwitch) {
        m_learnSwitch(m_protocol, on);
        return;
    }
    LearnModeSwitch::of(m_protocol).setLearningActive(on);
    BindingController::instance().updateLearningState();
    // Comes after setLearningActive, because the button takes its state from the switch.
    updateLearnButton();
}

void BindingPageBase::confirmDeleteAllAssignments()
{
    DialogChoiceParameters question(
        productName(),
        QStringLiteral("Are you sure you want to delete all %1 assignments? This action cannot be undone.")
            .arg(protocolName()));
    question.leftButtonText = QStringLiteral("Cancel");
    question.middleButtonText = QStringLiteral("Ok");
    question.modal = true;
    // The answer comes later, when the page may be gone. The plain pointer self cannot tell, so
    // the page widget's QPointer is tested before self is used.
    const QPointer<QWidget> alive(m_page);
    question.onMiddle = [alive, self = this] {
        if (alive)
            self->deleteAllAssignments({});
    };
    showDialogChoice(question);
}

QScrollBar* BindingPageBase::scrollBar() const
{
    return m_scroll->verticalScrollBar();
}

void BindingPageBase::updateLearnButton()
{
    const bool on = LearnModeSwitch::of(m_protocol).isLearningActive();
    {
        // Blocked so that setChecked sends no signal: here the button follows the switch and must
        // not act as if the user had clicked it.
        const QSignalBlocker blocker(m_learn);
        m_learn->setChecked(on);
    }
    // Announced once per change of the switch, whether the button or the
    // program changed it.
    if (on != m_announcedLearning) {
        // Noted before the announcement, so that a listener that leads back here finds no change
        // and does not announce it twice.
        m_announcedLearning = on;
        announceLearningMode(on);
    }
}

std::vector<BindingWidget*> BindingPageBase::rowWidgets() const
{
    std::vector<BindingWidget*> rows;
    // The stretch at the end has no widget, so the cast gives null and it is skipped. The rows
    // come in the order shown.
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto* row = qobject_cast<BindingWidget*>(m_rowsLayout->itemAt(i)->widget()))
            rows.push_back(row);
    return rows;
}

// Tells whether the key ends here. Escape is left unaccepted so that it can go on to the window;
// other keys are accepted and go no further.
bool BindingPageBase::keyStopsAtPage(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

void BindingPageBase::insertRow(BindingWidget* row)
{
    // Rows made together (a project's bindings) are shown, laid out and
    // scrolled to once, not once each: each row shown in a shown list would
    // lay out every row before it again. The list is hidden while they come
    // and shown with all of them once the event loop runs.
    QWidget* rows = m_scroll->widget();
    // Only the first row of a batch hides the list, and only if it is on screen; m_rowsHidden
    // remembers this, so that a list hidden for another reason is not shown later.
    if (!m_scrollPending && rows->isVisible()) {
        rows->hide();
        m_rowsHidden = true;
    }
    // The last index belongs to the stretch: with three rows the count is 4, and the new row goes
    // in at 3, after the rows and before the stretch.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
    if (m_scrollPending)
        return;
    // One queued call serves the whole batch, as later rows return above while it is pending. It
    // is bound to the page widget, so Qt drops it if the page is destroyed first.
    m_scrollPending = true;
    // The newest row in view once the layout placed it.
    QMetaObject::invokeMethod(m_page, [this] {
        m_scrollPending = false;
        if (m_rowsHidden) {
            m_rowsHidden = false;
            m_scroll->widget()->show();
        }
        // The list is sized before scrolling, since the bar's maximum depends on the list's
        // height.
        m_scroll->widget()->adjustSize();
        scrollBar()->setValue(scrollBar()->maximum());
    }, Qt::QueuedConnection);
}

// ---- BindingsDialog.

BindingsDialog::BindingsDialog(QWidget* parent) : ParentAtFirstShow<QDialog>(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BindingsDialog"));
    setWindowTitle(QStringLiteral("Controls"));
    preparePlainDialog(this);
    // The controls sheet comes second, so its rules win over theme rules of equal weight.
    setStyleSheet(dialogThemeStyleSheet() + controlsStyleSheet());
    resize(830, 570);
    setMinimumSize(830, 0);
    // Minimum and maximum width are equal, so only the height can change, and not beyond 570.
    setMaximumSize(830, 570);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_titleBar = new OV_DialogTitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setMinimumHeight(39);
    m_titleBar->setMaximumHeight(39);
    setUpDialogTitleBar(this, m_titleBar, QStringLiteral("Controls"));
    outer->addWidget(m_titleBar);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("frame_content"));
    content->setFrameShape(QFrame::NoFrame);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(1, 0, 1, 12);
    outer->addWidget(content);
    auto* tabs = new QFrame(content);
    tabs->setObjectName(QStringLiteral("frame_controlsTab"));
    tabs->setFixedHeight(28);
    auto* tabLayout = new QHBoxLayout(tabs);
    tabLayout->setObjectName(QStringLiteral("layout_subtitle"));
    tabLayout->setSpacing(0);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(tabs);
    auto* pages = new QVBoxLayout;
    pages->setObjectName(QStringLiteral("layout_interfaces"));
    pages->setContentsMargins(25, 15, 25, -1);
    m_stack = new QStackedWidget(content);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    pages->addWidget(m_stack);
    contentLayout->addLayout(pages, 1);

    // Every page must exist before the loop below, which finds them with pageOf. The list's order
    // may differ from the tabs' order, as pages are looked up by protocol and not by index.
    ControllerProtocolList::forEach([this](auto tag) {
        using Record = typename decltype(tag)::type;
        m_pages.push_back(new typename BindingPageRow<Record>::Page(servicesFor<Record>(), m_stack));
    });
    for (const BindingPageEntry& entry : editEntries()) {
        BindingPageBase& page = pageOf(entry.protocol);
        page.widget().setObjectName(QLatin1String(entry.names.pageName));
        m_stack->addWidget(&page.widget());
        auto* button = new QPushButton(QLatin1String(entry.names.tabText), tabs);
        button->setObjectName(QLatin1String(entry.names.tabName));
        button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        if (entry.names.tabMinimumWidth > 0)
            button->setMinimumWidth(entry.names.tabMinimumWidth);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        button->setCheckable(true);
        // Exclusive among the buttons of the same parent, so checking one tab unchecks the others.
        button->setAutoExclusive(true);
        tabLayout->addWidget(button);
        m_tabButtons.push_back(button);
        QWidget* pageWidget = &page.widget();
        connect(button, &QPushButton::clicked, this, [this, pageWidget] { m_stack->setCurrentWidget(pageWidget); });
        // The pages' learn switches keep one protocol learning.
        page.setLearnSwitch([this](LearnProtocol protocol, bool on) { editAssignments(protocol, on); });
    }
    MidiInterface* midi = &midiInterface();
    m_midiSettings = new MidiSettingsDialog(windowGl(), midi);
    hostSettingsDialog(*midi, m_midiSettings);
    midi->hostSettings(m_midiSettings);
    m_actionRows = std::make_unique<DialogActionRows>(*this);
    // Registered once the pages exist, because the controller may ask for rows from here on.
    BindingController::instance().setActionBindingRows(m_actionRows.get());
    m_escapeListener = new LearningModeEscapeKeyListener(this);
    keepKeyboardWhileShown(this);
    // A click, unlike setChecked, also runs the connection above, so the tab is checked and its
    // page shown together.
    m_tabButtons.front()->click();
    hide();
    // Set last, so that bindingsDialog() does not hand out a dialog that is still being built.
    theDialog = this;
}

BindingsDialog::~BindingsDialog()
{
    // Withdrawn only if they are still this dialog's rows, so that rows registered later by
    // another dialog stay. This runs before m_actionRows is destroyed, so the controller does not
    // keep a dangling pointer.
    if (BindingController::instance().actionBindingRows() == m_actionRows.get())
        BindingController::instance().setActionBindingRows(nullptr);
    if (theDialog == this)
        theDialog = nullptr;
}

BindingPageBase& BindingsDialog::pageOf(LearnProtocol protocol) const
{
    for (BindingPageBase* page : m_pages)
        if (page->protocol() == protocol)
            return *page;
    ov_verify(false, OV_CHECK_MSG("app/Binding/bindingsdialog", "no page of that protocol"));
    // A reference has to be returned even if the check above lets the program go on, so the first
    // page serves as fallback.
    return *m_pages.front();
}

void BindingsDialog::showPage(LearnProtocol protocol)
{
    // Goes through the tab's click so that the checked tab and the shown page change together.
    if (QPushButton* button = tabButton(protocol))
        button->click();
}

void BindingsDialog::showSettings(LearnProtocol protocol)
{
    showPage(protocol);
    show();
    raise();
    activateWindow();
}

void BindingsDialog::onKeyboardButtonClicked()
{
    m_stack->setCurrentWidget(&pageOf(LearnProtocol::Keyboard).widget());
}

void BindingsDialog::onMidiButtonClicked()
{
    m_stack->setCurrentWidget(&pageOf(LearnProtocol::Midi).widget());
}

void BindingsDialog::onOscButtonClicked()
{
    m_stack->setCurrentWidget(&pageOf(LearnProtocol::OSC).widget());
}

void BindingsDialog::onArtnetButtonClicked()
{
    m_stack->setCurrentWidget(&pageOf(LearnProtocol::Artnet).widget());
}

LearnProtocol BindingsDialog::shownProtocol() const
{
    for (const BindingPageEntry& entry : editEntries())
        if (&pageOf(entry.protocol).widget() == m_stack->currentWidget())
            return entry.protocol;
    // Reached only when the current widget is none of the pages.
    return LearnProtocol::Keyboard;
}

QPushButton* BindingsDialog::tabButton(LearnProtocol protocol) const
{
    for (std::size_t i = 0; i < m_tabButtons.size(); ++i)
        if (editEntries()[i].protocol == protocol)
            return m_tabButtons[i];
    return nullptr;
}

void BindingsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The Escape that HostedPanelKeys passes on from a settings panel arrives here too.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BindingsDialog::stopAllLearningModes()
{
    for (const BindingPageEntry& entry : editEntries())
        if (LearnModeSwitch::of(entry.protocol).isLearningActive())
            editAssignments(entry.protocol, false);
}

// ---- LearningModeEscapeKeyListener.

LearningModeEscapeKeyListener::LearningModeEscapeKeyListener(BindingsDialog* dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    // Installed on the application, so it sees a key before the widget that has the focus. Qt
    // removes the filter when this object is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool LearningModeEscapeKeyListener::eventFilter(QObject*, QEvent* event)
{
    // Key presses only; a shortcut override comes first for a focused
    // widget that would take Escape itself.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    // Outside learn mode Escape passes untouched. With a protocol learning, a first Escape only
    // ends the learning and a second one can close the window.
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !m_dialog->editedProtocol())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, so that it comes as a key press, to be swallowed.
        event->accept();
        return true;
    }
    m_dialog->stopAllLearningModes();
    return true;
}

void BindingsDialog::removeRowsOfCommand(const QString& command)
{
    forEachPage(*this, [&command](auto& page) { page.removeCommandRows(command); });
}

bool BindingsDialog::hasLearnableCommand(const QString& command) const
{
    bool has = false;
    // Once one page has the command, the short-circuit spares the later pages the question.
    forEachPage(*this, [&command, &has](const auto& page) { has = has || page.hasCommand(command); });
    return has;
}

void BindingsDialog::restoreLoadedBindings(std::vector<Binding> bindings,
                                           std::function<void(std::vector<Binding>)> done)
{
    auto unplaced = std::make_shared<std::vector<Binding>>();
    // Counts one more than the bindings, and the last countOne below gives that one back, so done
    // cannot run while the loop is still going. Two bindings start at 3, drop to 1 if both finish
    // at once, and reach 0 after the loop. An empty list starts at 1 and calls done directly.
    auto left = std::make_shared<std::size_t>(bindings.size() + 1);
    // Copied into callbacks that may run after this function has returned, hence the shared
    // pointers. Each binding must count exactly once: a missed call would keep done from ever
    // running.
    const auto countOne = [unplaced, left, done] {
        if (--*left == 0 && done)
            done(*unplaced);
    };
    for (const Binding& binding : bindings) {
        // A control its owner makes late is made now, so that the binding
        // reaches it.
        makeDeferredLearnable(binding.command);
        if (hasLearnableCommand(binding.command))
            applyLearnableBinding(binding, countOne);
        else {
            // A command without a control is not an error: its binding is handed back through
            // done, and the caller decides what becomes of it.
            unplaced->push_back(binding);
            countOne();
        }
    }
    countOne();
}

std::vector<Binding> BindingsDialog::learnableBindings() const
{
    // Merges the pages by command: the first page that knows a command creates its binding, and
    // the others fill in their own part. A command with a MIDI and an OSC row gives one binding
    // with two parts, and the result is sorted by command.
    std::map<QString, Binding> byCommand;
    ControllerProtocolList::forEach([this, &byCommand](auto tag) {
        using Record = typename decltype(tag)::type;
        for (const auto& [command, record] : page<Record>().commandBindings()) {
            Binding& binding = byCommand[command];
            binding.command = command;
            binding.template part<Record>() = record;
        }
    });
    std::vector<Binding> out;
    out.reserve(byCommand.size());
    for (auto& entry : byCommand)
        out.push_back(std::move(entry.second));
    return out;
}

void BindingsDialog::removeMissingRows(const QString& command)
{
    forEachPage(*this, [&command](auto& page) { page.removeMissingRowsOfCommand(command); });
}

void BindingsDialog::addMissingBindingRows(const Binding& binding)
{
    ControllerProtocolList::forEach([this, &binding](auto tag) {
        using Record = typename decltype(tag)::type;
        // Only the parts present get a row, so a missing binding shows up just on the pages of its
        // own protocols.
        if (const std::optional<Record>& part = binding.template part<Record>())
            page<Record>().addMissingRow(binding.command, *part);
    });
}

void BindingsDialog::clearAllBindings(std::function<void()> done)
{
    // Learning is ended first, so that the deletion, which may run on after this call returns,
    // does not start with a protocol still learning.
    for (const BindingPageEntry& entry : editEntries())
        if (LearnModeSwitch::of(entry.protocol).isLearningActive())
            editAssignments(entry.protocol, false);
    // Passed on as a QPointer, so destroying the dialog halfway ends the chain instead of using
    // it.
    deleteAllInOrder(this, 0, std::move(done));
}

// The one place where the dialog changes learn mode. It keeps at most one protocol learning, and
// switching one off also leaves the others off.
void BindingsDialog::editAssignments(LearnProtocol protocol, bool on)
{
    // Compared before the switch is set, so only a real change is logged.
    if (LearnModeSwitch::of(protocol).isLearningActive() != on)
        qInfo().noquote() << (on ? QStringLiteral("Learn mode on: ") : QStringLiteral("Learn mode off: "))
                                 + pageOf(protocol).title();
    // The others go off before this one goes on, so two protocols do not learn at the same moment.
    // Turning OSC on while MIDI learns sets MIDI off, then OSC on.
    for (const BindingPageEntry& entry : editEntries())
        if (entry.protocol != protocol && LearnModeSwitch::of(entry.protocol).isLearningActive())
            LearnModeSwitch::of(entry.protocol).setLearningActive(false);
    LearnModeSwitch::of(protocol).setLearningActive(on);
    BindingController::instance().updateLearningState();
    // All pages are refreshed, not just this one, because the loop above may have turned another
    // protocol off. The switches are final by now, so a listener told by any page sees the end
    // state.
    for (const BindingPageEntry& entry : editEntries())
        pageOf(entry.protocol).updateLearnButton();
    if (on)
        showPage(protocol);
}

// Gives the first protocol found learning, or nothing. As editAssignments leaves at most one on,
// the order of the search does not matter then.
std::optional<LearnProtocol> BindingsDialog::editedProtocol() const
{
    for (const BindingPageEntry& entry : editEntries())
        if (LearnModeSwitch::of(entry.protocol).isLearningActive())
            return entry.protocol;
    return std::nullopt;
}

void BindingsDialog::setModifiedNotifier(std::function<void()> notifier)
{
    // An empty function puts the project manager back in charge, since markProjectModified tests
    // the notifier before using it.
    modifiedNotifier() = std::move(notifier);
}

BindingsDialog* bindingsDialog()
{
    return theDialog;
}

void addEditAssignmentsActions(QMenu* menu, BindingsDialog* dialog)
{
    QAction* settings = menu->addAction(QStringLiteral("Controls Settings..."));
    settings->setObjectName(QStringLiteral("actionControlsSettings"));
    // The shown page is asked for at the click and not when the menu is built, so the window opens
    // on the page last in view.
    QObject::connect(settings, &QAction::triggered, dialog, [dialog] { dialog->showSettings(dialog->shownProtocol()); });
    std::vector<QAction*> actions;
    for (const BindingPageEntry& entry : editEntries()) {
        QAction* action = menu->addAction(QLatin1String(entry.names.menuText));
        action->setObjectName(QLatin1String(entry.names.actionName));
        action->setCheckable(true);
        const LearnProtocol protocol = entry.protocol;
        // triggered comes from the user's choice and not from setChecked, so the sync below does
        // not start learn mode again.
        QObject::connect(action, &QAction::triggered, dialog, [dialog, protocol](bool on) {
            dialog->editAssignments(protocol, on);
            if (on) {
                dialog->show();
                dialog->raise();
            }
        });
        actions.push_back(action);
    }
    // Captures by value, as it lives on as a slot after this function has returned.
    const auto sync = [dialog, actions] {
        const std::optional<LearnProtocol> edited = dialog->editedProtocol();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const QSignalBlocker blocker(actions[i]);
            // With nothing learning, edited is empty and every action is unchecked. When learning
            // moves from one protocol to another, both pages may announce it, and each run gives
            // the same result.
            actions[i]->setChecked(edited && *edited == editEntries()[i].protocol);
        }
    };
    // Each page announces its protocol's learn mode going on or off.
    ControllerProtocolList::forEach([dialog, menu, &sync](auto tag) {
        using Page = typename BindingPageRow<typename decltype(tag)::type>::Page;
        // The menu is the receiver, so the connection ends with it and sync does not touch actions
        // of a deleted menu.
        QObject::connect(&static_cast<Page&>(dialog->page<typename decltype(tag)::type>()), &Page::learningModeToggled,
                         menu, sync);
    });
    // Run once by hand, as a protocol may already be learning when the menu is built and no
    // announcement would follow.
    sync();
}

} // namespace OV2
