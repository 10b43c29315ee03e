#include "app/Binding/bindingsdialog.h"

#include "app/Binding/bindingcontroller.h"
#include "app/Binding/connectionsmanager.h"
#include "app/Binding/learnableregistration.h"
#include "app/Interface/ov_widgets/dialogtheme.h"
#include "app/SaveLoad/projectloadingregistry.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/mainwindow.h"
#include "src/core/glmanager.h"
#include "src/interface/learnablebase.h"
#include "src/ressource/input.h"

#include <QAction>
#include <QDebug>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace OV2 {

namespace {

BindingsDialog* theDialog = nullptr;

// This protocol's binding of the action goes.
void removeBindingOf(BindingController& c, int id, const binding::Key*) { c.removeKeyboardBinding(id); }
void removeBindingOf(BindingController& c, int id, const binding::MIDI*) { c.removeMidiBinding(id); }
void removeBindingOf(BindingController& c, int id, const binding::OSC*) { c.removeOscBinding(id); }
void removeBindingOf(BindingController& c, int id, const binding::Artnet*) { c.removeArtnetBinding(id); }

GLManager* windowGl()
{
    return BindingController::instance().renderSide();
}

std::function<void()>& modifiedNotifier()
{
    static std::function<void()> notifier;
    return notifier;
}

void markProjectModified()
{
    if (modifiedNotifier()) {
        modifiedNotifier()();
        return;
    }
    if (MainWindow* window = MainWindow::existing(); window && window->projectManager())
        window->projectManager()->markModified();
}

template<class T>
BindingPageServices servicesFor()
{
    BindingPageServices s;
    s.followAction = [](int actionId, BindingWidget* row) {
        if (AssignableAction* action = BindingController::instance().assignableAction(actionId))
            QObject::connect(action, &AssignableAction::nameChanged, row, &BindingWidget::setCommand);
    };
    s.inputsOf = [](int actionId) {
        std::vector<RessourceID> ids;
        for (Ressource* r : BindingController::instance().connectionsManager().ressourcesOfAction(actionId))
            if (auto* input = dynamic_cast<Input<T>*>(r))
                ids.push_back(input->ressourceId());
        return ids;
    };
    s.retune = [](RessourceID input, const BindingWidget* row) {
        const auto* typed = dynamic_cast<const RecordBindingWidget<T>*>(row);
        if (GLManager* gl = windowGl(); gl && typed)
            BindingProtocol<T>::setRecord(*gl, input, typed->record());
    };
    s.removeBinding = [](int actionId) {
        removeBindingOf(BindingController::instance(), actionId, static_cast<const T*>(nullptr));
    };
    s.markModified = &markProjectModified;
    s.pendingBinding = [](const QString& command) { return projectLoadingRegistry().pendingBindingFor(command); };
    s.putPendingBinding = [](const Binding& binding) { projectLoadingRegistry().putPendingBinding(binding); };
    s.erasePendingBinding = [](const QString& command) { projectLoadingRegistry().erasePendingBinding(command); };
    return s;
}

// Rows gone, the learnable commands' inputs back from the render side
// unbound; done once they are.
template<class T>
void resetPage(BindingInterface<T>& page, const std::function<void()>& done)
{
    GLManager* gl = windowGl();
    page.removeAllRows();
    page.connections().disconnectAll(
        [gl](RessourceID id) {
            if (gl)
                BindingProtocol<T>::resetRecord(*gl, id);
        },
        done);
}

struct ProtocolEntry
{
    LearnProtocol protocol;
    const char* menuText;
    const char* actionName;
};

// The menu's items, in menu order.
const ProtocolEntry editEntries[] = {
    {LearnProtocol::Keyboard, "Edit Keyboard Assignments", "actionEditKeyboardAssignments"},
    {LearnProtocol::Midi, "Edit MIDI Assignments", "actionEditMidiAssignments"},
    {LearnProtocol::OSC, "Edit OSC Assignments", "actionEditOscAssignments"},
    {LearnProtocol::Artnet, "Edit DMX Assignments", "actionEditDmxAssignments"},
};

} // namespace

// ---- BindingPageBase.

BindingPageBase::BindingPageBase(LearnProtocol protocol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_protocol(protocol)
    , m_title(title)
    , m_connections(std::make_unique<ConnectionsManager>(
          [] { return windowGl(); }, [] { return BindingController::instance().dropsControllerValues(); }))
{
    m_learn = new QPushButton(QStringLiteral("Learn"), this);
    m_learn->setObjectName(QStringLiteral("learnButton"));
    m_learn->setCheckable(true);
    m_learn->setToolTip(QStringLiteral("Click a control, then move a knob, press a key or send a message"));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    auto* rows = new QWidget(m_scroll);
    rows->setObjectName(QStringLiteral("rows"));
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(1);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(rows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_learn, 0, Qt::AlignLeft);
    layout->addWidget(m_scroll, 1);
    connect(m_learn, &QPushButton::clicked, this, [this](bool on) { emit learnToggled(m_protocol, on); });
    syncLearnButton();
}

QScrollBar* BindingPageBase::scrollBar() const
{
    return m_scroll->verticalScrollBar();
}

void BindingPageBase::syncLearnButton()
{
    const QSignalBlocker blocker(m_learn);
    m_learn->setChecked(LearnModeSwitch::of(m_protocol).isLearningActive());
}

std::vector<BindingWidget*> BindingPageBase::rowWidgets() const
{
    std::vector<BindingWidget*> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto* row = qobject_cast<BindingWidget*>(m_rowsLayout->itemAt(i)->widget()))
            rows.push_back(row);
    return rows;
}

void BindingPageBase::insertRow(BindingWidget* row)
{
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
    row->show();
    // The new row in view once the layout placed it.
    m_scroll->widget()->adjustSize();
    scrollBar()->setValue(scrollBar()->maximum());
    QPointer<QScrollArea> scroll(m_scroll);
    QMetaObject::invokeMethod(this, [scroll] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }, Qt::QueuedConnection);
}

// ---- BindingsDialog.

BindingsDialog::BindingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("bindingsDialog"));
    setWindowTitle(QStringLiteral("Assignments"));
    preparePlainDialog(this);
    // The pages and their rows in the dialog's dark colours.
    setStyleSheet(dialogThemeStyleSheet()
                  + QStringLiteral("QTabWidget::pane { background: #2b2b2b; border: 1px solid #555555; }"
                                   "QTabBar::tab { color: #e6e6e6; background: #3a3a3a; padding: 4px 12px; }"
                                   "QTabBar::tab:selected { background: #2b2b2b; border-bottom: 2px solid #ffb11b; }"
                                   "QScrollArea, QWidget#rows { background: #232323; }"
                                   "QPushButton:checked { background: #ffb11b; color: #000000; }"));
    m_keyboard = new KeyboardInterface(QStringLiteral("Keyboard"), servicesFor<binding::Key>(), this);
    m_midi = new MidiInterface(QStringLiteral("MIDI"), servicesFor<binding::MIDI>(), this);
    m_osc = new OscInterface(QStringLiteral("OSC"), servicesFor<binding::OSC>(), this);
    m_artnet = new ArtnetInterface(QStringLiteral("DMX"), servicesFor<binding::Artnet>(), this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("bindingPages"));
    for (BindingPageBase* page : std::initializer_list<BindingPageBase*>{m_keyboard, m_midi, m_osc, m_artnet}) {
        page->setObjectName(page->title().toLower() + QStringLiteral("Page"));
        m_tabs->addTab(page, page->title() + QStringLiteral("  "));
        connect(page, &BindingPageBase::learnToggled, this, &BindingsDialog::editAssignments);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    addDialogCloseButton(this, layout);
    resize(640, 360);
    theDialog = this;
}

BindingsDialog::~BindingsDialog()
{
    if (theDialog == this)
        theDialog = nullptr;
}

BindingPageBase& BindingsDialog::pageOf(LearnProtocol protocol) const
{
    switch (protocol) {
    case LearnProtocol::Keyboard:
        return *m_keyboard;
    case LearnProtocol::Midi:
        return *m_midi;
    case LearnProtocol::OSC:
        return *m_osc;
    case LearnProtocol::Artnet:
        break;
    }
    return *m_artnet;
}

void BindingsDialog::showPage(LearnProtocol protocol)
{
    m_tabs->setCurrentWidget(&pageOf(protocol));
}

void BindingsDialog::removeRowsOfCommand(const QString& command)
{
    m_keyboard->removeCommandRows(command);
    m_midi->removeCommandRows(command);
    m_osc->removeCommandRows(command);
    m_artnet->removeCommandRows(command);
}

bool BindingsDialog::hasLearnableCommand(const QString& command) const
{
    return m_keyboard->hasCommand(command) || m_midi->hasCommand(command) || m_osc->hasCommand(command)
           || m_artnet->hasCommand(command);
}

void BindingsDialog::placeBindings(std::vector<Binding> bindings,
                                   std::function<void(std::vector<Binding>)> done)
{
    auto unplaced = std::make_shared<std::vector<Binding>>();
    auto left = std::make_shared<std::size_t>(bindings.size() + 1);
    const auto countOne = [unplaced, left, done] {
        if (--*left == 0 && done)
            done(*unplaced);
    };
    for (const Binding& binding : bindings) {
        if (hasLearnableCommand(binding.command))
            applyLearnableBinding(binding, countOne);
        else {
            unplaced->push_back(binding);
            countOne();
        }
    }
    countOne();
}

void BindingsDialog::dropPendingRows(const QString& command)
{
    m_keyboard->dropPendingRows(command);
    m_midi->dropPendingRows(command);
    m_osc->dropPendingRows(command);
    m_artnet->dropPendingRows(command);
}

void BindingsDialog::showPendingBinding(const Binding& binding)
{
    if (binding.key)
        m_keyboard->addPendingRow(binding.command, *binding.key);
    if (binding.midi)
        m_midi->addPendingRow(binding.command, *binding.midi);
    if (binding.osc)
        m_osc->addPendingRow(binding.command, *binding.osc);
    if (binding.artnet)
        m_artnet->addPendingRow(binding.command, *binding.artnet);
}

void BindingsDialog::resetBindings(std::function<void()> done)
{
    for (const ProtocolEntry& entry : editEntries)
        if (LearnModeSwitch::of(entry.protocol).isLearningActive())
            editAssignments(entry.protocol, false);
    LearnableBase::clearAllTargets();
    auto left = std::make_shared<int>(4);
    const auto pageDone = [left, done] {
        if (--*left == 0 && done)
            done();
    };
    resetPage(*m_keyboard, pageDone);
    resetPage(*m_midi, pageDone);
    resetPage(*m_osc, pageDone);
    resetPage(*m_artnet, pageDone);
}

void BindingsDialog::editAssignments(LearnProtocol protocol, bool on)
{
    if (LearnModeSwitch::of(protocol).isLearningActive() != on)
        qInfo().noquote() << (on ? QStringLiteral("Learn mode on: ") : QStringLiteral("Learn mode off: "))
                                 + pageOf(protocol).title();
    for (const ProtocolEntry& entry : editEntries)
        if (entry.protocol != protocol && LearnModeSwitch::of(entry.protocol).isLearningActive())
            LearnModeSwitch::of(entry.protocol).setLearningActive(false);
    LearnModeSwitch::of(protocol).setLearningActive(on);
    BindingController::instance().updateLearningState();
    for (const ProtocolEntry& entry : editEntries)
        pageOf(entry.protocol).syncLearnButton();
    if (on)
        showPage(protocol);
    emit assignmentsEditingChanged();
}

std::optional<LearnProtocol> BindingsDialog::editedProtocol() const
{
    for (const ProtocolEntry& entry : editEntries)
        if (LearnModeSwitch::of(entry.protocol).isLearningActive())
            return entry.protocol;
    return std::nullopt;
}

void BindingsDialog::setModifiedNotifier(std::function<void()> notifier)
{
    modifiedNotifier() = std::move(notifier);
}

BindingsDialog* bindingsDialog()
{
    return theDialog;
}

void addEditAssignmentsActions(QMenu* menu, BindingsDialog* dialog)
{
    std::vector<QAction*> actions;
    for (const ProtocolEntry& entry : editEntries) {
        QAction* action = menu->addAction(QLatin1String(entry.menuText));
        action->setObjectName(QLatin1String(entry.actionName));
        action->setCheckable(true);
        const LearnProtocol protocol = entry.protocol;
        QObject::connect(action, &QAction::triggered, dialog, [dialog, protocol](bool on) {
            dialog->editAssignments(protocol, on);
            if (on) {
                dialog->show();
                dialog->raise();
            }
        });
        actions.push_back(action);
    }
    const auto sync = [dialog, actions] {
        const std::optional<LearnProtocol> edited = dialog->editedProtocol();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const QSignalBlocker blocker(actions[i]);
            actions[i]->setChecked(edited && *edited == editEntries[i].protocol);
        }
    };
    QObject::connect(dialog, &BindingsDialog::assignmentsEditingChanged, menu, sync);
    sync();
}

} // namespace OV2
