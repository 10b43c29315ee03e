#pragma once

// A protocol page of the bindings dialog, whatever its protocol: its
// learn button, and one row per binding in a scrolled list whose last item
// is a filler. The binding controller adds, updates and removes the rows of
// the actions it binds; a pending row shows a saved binding whose control
// does not exist yet. GUI thread only.

#include "app/Binding/bindingprotocol.h"
#include "app/Binding/bindingwidget.h"
#include "app/Binding/connectionsmanager.h"
#include "src/core/base/ids.h"
#include "src/interface/learnablebase.h"
#include "src/ressource/binding.h"
#include "src/ressource/learnmodeswitch.h"

#include <QBoxLayout>
#include <QHash>
#include <QLayoutItem>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class OV_SettingsSectionTitleBar;

namespace OV2 {

class GLManager;
class Ressource;

// A column of a page's table header: its label's name and text, and its
// width (0: the rest of the row).
struct PageColumn
{
    const char* name;
    const char* text;
    int width;
};

// What differs between the pages' forms: the learn switch's text and width,
// the "Assignments" caption and the table's columns.
struct PageForm
{
    const char* learnText;
    int learnWidth;
    const char* captionName;
    int captionWidth;
    std::vector<PageColumn> columns;
};

// What every page shares, whatever its protocol: its learn button, its
// "Delete all assignments" button, the scrolled list of rows and, for a
// protocol with device settings, the folding "Settings" and "Controls"
// sections. Not a QObject: each protocol's page is the QWidget (and the
// meta-object) this half is built into.
class BindingPageBase
{
public:
    // page: the protocol's page widget, which lays out what is made here
    // in the form given.
    BindingPageBase(QWidget* page, LearnProtocol protocol, const QString& title, const PageForm& form);
    virtual ~BindingPageBase();
    BindingPageBase(const BindingPageBase&) = delete;
    BindingPageBase& operator=(const BindingPageBase&) = delete;

    QWidget& widget() const { return *m_page; }
    LearnProtocol protocol() const { return m_protocol; }
    QString title() const { return m_title; }
    QVBoxLayout* rowsLayout() const { return m_rowsLayout; }
    QScrollBar* scrollBar() const;
    QPushButton* learnButton() const { return m_learn; }
    // "Delete all assignments": asks first (confirmDeleteAllAssignments).
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    // The protocol's device settings, in a "Settings" section above the
    // "Controls" one (learn button, rows); the page owns the panel. Null
    // when the protocol has none.
    void setSettingsPanel(QWidget* panel);
    QWidget* settingsPanel() const { return m_settings; }
    // The sections' title bars (null without a settings panel), named
    // "widget_settingsSection" and "widget_controlsSection" until the page
    // names them, and their contents. Both sections start open; the page
    // connects each bar's TitleBarClicked() to its fold slot, which calls
    // the toggle: the section is hidden or shown and its bar's arrow turns.
    OV_SettingsSectionTitleBar* settingsSectionBar() const { return m_settingsBar; }
    OV_SettingsSectionTitleBar* controlsSectionBar() const { return m_controlsBar; }
    QWidget* controlsSection() const { return m_controls; }
    void toggleSettingsSection();
    void toggleControlsSection();
    // The learn button shows the protocol's learn-mode switch; a change of
    // the switch since the last call is announced (announceLearningMode).
    void updateLearnButton();
    // The page's learn switch: the protocol's learn mode on or off, through
    // the switch the dialog installs (which keeps one protocol learning) or,
    // without one, directly.
    void switchLearning(bool on);
    void setLearnSwitch(std::function<void(LearnProtocol protocol, bool on)> learnSwitch);
    // Rows of every kind, in layout order (the filler excluded).
    std::vector<BindingWidget*> rowWidgets() const;
    // The page's learnable commands and their input ressources.
    ConnectionsManager& connections() const { return *m_connections; }

    // The protocol as the delete-all question names it.
    virtual QString protocolName() const = 0;
    // Every binding of this page's protocol goes with its rows; the other
    // pages keep theirs. done runs on the GUI thread once every connected
    // input is back from the render side, unbound (at once without one).
    virtual void deleteAllAssignments(std::function<void()> done) = 0;
    // "Are you sure you want to delete all <protocol> assignments? ...":
    // "Ok" deletes them, "Cancel" leaves everything.
    void confirmDeleteAllAssignments();

protected:
    // The protocol's learn mode went on or off: the page's
    // learningModeToggled.
    virtual void announceLearningMode(bool on) = 0;
    // Inserts above the filler and scrolls to it.
    void insertRow(BindingWidget* row);
    // A key no control of the page took: Escape travels on to the dialog
    // (which closes, or leaves learn mode), any other key stops at the page.
    static bool keyStopsAtPage(QKeyEvent* event);

private:

    QWidget* m_page;
    LearnProtocol m_protocol;
    QString m_title;
    QPushButton* m_learn = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QWidget* m_settings = nullptr;
    OV_SettingsSectionTitleBar* m_settingsBar = nullptr;
    OV_SettingsSectionTitleBar* m_controlsBar = nullptr;
    QWidget* m_controls = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::function<void(LearnProtocol, bool)> m_learnSwitch;
    bool m_scrollPending = false;
    // The learn mode as the page last announced it.
    bool m_announcedLearning = false;
    // The list is hidden while rows made together come in.
    bool m_rowsHidden = false;
    std::unique_ptr<ConnectionsManager> m_connections;
};

// The services a page calls; the bindings dialog fills them (the binding
// controller, the render side, the project's modified mark).
struct BindingPageServices
{
    // The action's command rename signal reaches the row.
    std::function<void(int actionId, BindingWidget* row)> followAction;
    // The input ressources of this protocol bound to the action.
    std::function<std::vector<RessourceID>(int actionId)> inputsOf;
    // The input's record becomes the row's (its range and toggle edited).
    std::function<void(RessourceID input, const BindingWidget* row)> retune;
    // This protocol's binding of the action goes.
    std::function<void(int actionId)> removeBinding;
    std::function<void()> markModified;
    // The render side the page's inputs are on (null when there is none).
    std::function<GLManager*()> renderSide;
    // The pending store of the project being loaded.
    std::function<std::optional<Binding>(const QString& command)> pendingBinding;
    std::function<void(const Binding& binding)> putPendingBinding;
    std::function<void(const QString& command)> erasePendingBinding;
};

// A protocol's names in the application: the protocol as the delete-all
// question names it, its "Edit ... Assignments" item of the Controllers
// menu (text and object name), its tab button (text, object name, least
// width; 0: none) and its page (object name) in the Controls window.
struct BindingPageNames
{
    const char* questionName;
    const char* menuText;
    const char* actionName;
    const char* tabText;
    const char* tabName;
    int tabMinimumWidth;
    const char* pageName;
};

// Each protocol's page, one row: its page and row classes, its names and
// its page's form.
template<class T>
struct BindingPageRow;

// A protocol's entries in the Controllers menu and the Controls window, as
// its page row names them.
struct BindingPageEntry
{
    LearnProtocol protocol;
    BindingPageNames names;
};

// The entries of the protocols of a list, in list order: the menu's items,
// the window's tabs and pages.
template<class... Records>
std::vector<BindingPageEntry> bindingPageEntries(ProtocolList<Records...>)
{
    return {BindingPageEntry{ProtocolRow<Records>::protocol, BindingPageRow<Records>::names}...};
}

template<class T>
class BindingInterface : public BindingPageBase
{
public:
    using Row = typename BindingPageRow<T>::Row;

    BindingInterface(QWidget* page, const QString& title, const BindingPageServices& services)
        : BindingPageBase(page, BindingProtocol<T>::protocol, title, BindingPageRow<T>::form()), m_services(services)
    {
    }

    Row* addActionRow(int actionId, const QString& command, const T* record, const RangedSettings* range)
    {
        auto* row = new Row(command, range, record);
        place(row);
        if (m_services.followAction)
            m_services.followAction(actionId, row);
        if (m_services.inputsOf && m_services.retune) {
            for (const RessourceID input : m_services.inputsOf(actionId)) {
                const auto retune = [this, input, row] { m_services.retune(input, row); };
                QObject::connect(row, &BindingWidget::minimumRangeChanged, &widget(), retune);
                QObject::connect(row, &BindingWidget::maximumRangeChanged, &widget(), retune);
                QObject::connect(row, &BindingWidget::forceToggleChanged, &widget(), retune);
                row->onProtocolEdited(&widget(), retune);
            }
        }
        QObject::connect(row, &BindingWidget::resetCommandAsked, row, [this, actionId](const QString&) {
            onResetAsked(actionId);
        }, Qt::DirectConnection);
        m_rows.emplace(actionId, row);
        updateLearnButton();
        return row;
    }

    // A pending row: a saved binding without its control yet.
    Row* addMissingRow(const QString& command, const T& record)
    {
        auto* row = new Row(command, nullptr, &record);
        row->setPending(true);
        place(row);
        m_pendingRows.insert(row);
        return row;
    }

    // The row of a learnable command, made on its first binding and updated
    // on every later one; edits of its range or toggle go to retune,
    // "Delete assignment" runs onReset.
    Row* showCommandRow(const QString& command, const T& record, const RangedSettings* range,
                        std::function<void(const T&)> retune, std::function<void()> onReset)
    {
        auto it = m_commandRows.find(command);
        if (it != m_commandRows.end() && it->second) {
            it->second->setRecord(record);
            return it->second;
        }
        auto* row = new Row(command, range, &record);
        place(row);
        const auto edited = [row, retune] {
            if (retune)
                retune(row->record());
        };
        QObject::connect(row, &BindingWidget::minimumRangeChanged, row, edited);
        QObject::connect(row, &BindingWidget::maximumRangeChanged, row, edited);
        QObject::connect(row, &BindingWidget::forceToggleChanged, row, edited);
        row->onProtocolEdited(row, edited);
        QObject::connect(row, &BindingWidget::resetCommandAsked, row, [this, onReset](const QString& name) {
            if (onReset)
                onReset();
            removeRowsWithCommand(name);
            if (m_services.markModified)
                m_services.markModified();
        }, Qt::DirectConnection);
        m_commandRows[command] = row;
        updateLearnButton();
        return row;
    }
    // The binding each learnable command's row shows, by command.
    std::vector<std::pair<QString, T>> commandBindings() const
    {
        std::vector<std::pair<QString, T>> out;
        out.reserve(m_commandRows.size());
        for (const auto& [command, row] : m_commandRows)
            if (row)
                out.emplace_back(command, row->boundRecord());
        return out;
    }
    // The learnable command's row takes its new name.
    void renameCommand(const QString& oldName, const QString& newName)
    {
        forEachRowOfCommand(oldName, [&newName](Row* row) { row->setCommand(newName); });
        const auto it = m_commandRows.find(oldName);
        if (it != m_commandRows.end()) {
            Row* row = it->second;
            m_commandRows.erase(it);
            m_commandRows[newName] = row;
        }
        if (m_commands.erase(oldName))
            m_commands.insert(newName);
        if (m_commandTable.contains(oldName))
            m_commandTable.insert(newName, m_commandTable.take(oldName));
        const auto range = m_commandRanges.find(oldName);
        if (range != m_commandRanges.end()) {
            std::shared_ptr<const RangedSettings> kept = std::move(range->second);
            m_commandRanges.erase(range);
            m_commandRanges[newName] = std::move(kept);
        }
    }

    // A row that went in the meantime (its action deleted) stays gone.
    void updateActionRow(int actionId, const T& record)
    {
        const auto it = m_rows.find(actionId);
        if (it == m_rows.end() || !it->second)
            return;
        Row* row = it->second;
        row->setRecord(record);
        row->onSettingsEdited();
        updateLearnButton();
    }

    Row* row(int actionId) const
    {
        const auto it = m_rows.find(actionId);
        return it == m_rows.end() ? nullptr : it->second;
    }

    // fn(row) for every row of this page's kind with that command, found
    // through the page's index (never by walking the layout); fn may take
    // the row away.
    void forEachRowOfCommand(const QString& command, const std::function<void(Row*)>& fn)
    {
        const auto it = m_rowsOfCommand.constFind(command);
        if (it == m_rowsOfCommand.constEnd())
            return;
        const std::vector<Row*> rows = it.value();
        for (Row* row : rows)
            fn(row);
    }
    // The rows of the command, in the order they were made.
    std::vector<Row*> rowsOfCommand(const QString& command) const { return m_rowsOfCommand.value(command); }

    void removeRowsOfAction(int actionId)
    {
        const auto it = m_rows.find(actionId);
        if (it == m_rows.end())
            return;
        const QString command = it->second->command();
        m_rows.erase(it);
        removeRowsWithCommand(command);
    }

    // Every row of the command; the page keeps the command.
    void removeCommandRows(const QString& command) { removeRowsWithCommand(command); }
    // The command's learnable went: its rows and its entry.
    void removeRowsOfCommand(const QString& command)
    {
        removeRowsWithCommand(command);
        m_commands.erase(command);
        m_commandTable.remove(command);
        m_commandRanges.erase(command);
    }

    void removeMissingRowsOfCommand(const QString& command)
    {
        forEachRowOfCommand(command, [this, &command](Row* row) {
            if (row->isPending()) {
                m_pendingRows.remove(row);
                takeRow(row);
            }
            if (m_services.pendingBinding) {
                if (std::optional<Binding> pending = m_services.pendingBinding(command)) {
                    (*pending.*BindingProtocol<T>::part()).reset();
                    if (pending->isEmpty()) {
                        if (m_services.erasePendingBinding)
                            m_services.erasePendingBinding(command);
                    } else if (m_services.putPendingBinding) {
                        m_services.putPendingBinding(*pending);
                    }
                }
            }
            if (m_services.markModified)
                m_services.markModified();
        });
    }

    QString protocolName() const override { return QLatin1String(BindingPageRow<T>::names.questionName); }

    void deleteAllAssignments(std::function<void()> done) override
    {
        std::vector<int> actions;
        actions.reserve(m_rows.size());
        for (const auto& entry : m_rows)
            actions.push_back(entry.first);
        std::sort(actions.begin(), actions.end());
        for (const int actionId : actions) {
            if (m_services.removeBinding)
                m_services.removeBinding(actionId);
            removeRowsOfAction(actionId);
            if (m_services.markModified)
                m_services.markModified();
        }
        const QSet<BindingWidget*> pending = m_pendingRows;
        for (BindingWidget* row : pending)
            removeMissingRowsOfCommand(row->command());
        // The learnables connect their input again at their next use.
        LearnableBase::clearAllTargets(BindingProtocol<T>::protocol);
        const QPointer<QWidget> alive(&widget());
        connections().disconnectAll(
            [renderSide = m_services.renderSide](RessourceID id) {
                if (GLManager* gl = renderSide ? renderSide() : nullptr)
                    BindingProtocol<T>::resetRecord(*gl, id);
            },
            [alive, self = this, done = std::move(done)] {
                if (alive) {
                    if (self->m_services.markModified)
                        self->m_services.markModified();
                    self->removeAllRows();
                    self->updateLearnButton();
                }
                if (done)
                    done();
            });
    }

    // Every row goes (the filler stays).
    void removeAllRows()
    {
        QVBoxLayout* layout = rowsLayout();
        while (layout->count() > 1) {
            QLayoutItem* item = layout->takeAt(0);
            if (QWidget* widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        m_rows.clear();
        m_commandRows.clear();
        m_pendingRows.clear();
        m_rowsOfCommand.clear();
    }

    // Learnable commands of the page, by name, with the range of the
    // command's values (none for a command without one): a row made for a
    // binding restored later shows its range in the command's units.
    void addCommand(const QString& command, Ressource* ressource,
                    std::shared_ptr<const RangedSettings> range = nullptr)
    {
        m_commands.insert(command);
        m_commandTable.insert(command, ressource);
        if (range)
            m_commandRanges[command] = std::move(range);
        else
            m_commandRanges.erase(command);
    }
    bool hasCommand(const QString& command) const { return m_commands.count(command) != 0; }
    const RangedSettings* commandRange(const QString& command) const
    {
        const auto it = m_commandRanges.find(command);
        return it == m_commandRanges.end() ? nullptr : it->second.get();
    }
    std::size_t rowCount() const { return rowWidgets().size(); }
    const QSet<BindingWidget*>& pendingRows() const { return m_pendingRows; }
    // The render side the page's settings go to (null when there is none).
    GLManager* renderSide() const { return m_services.renderSide ? m_services.renderSide() : nullptr; }

private:
    void removeRowsWithCommand(const QString& command)
    {
        forEachRowOfCommand(command, [this](Row* row) {
            m_pendingRows.remove(row);
            for (auto it = m_rows.begin(); it != m_rows.end();)
                it = it->second == row ? m_rows.erase(it) : std::next(it);
            for (auto it = m_commandRows.begin(); it != m_commandRows.end();)
                it = it->second == row ? m_commandRows.erase(it) : std::next(it);
            takeRow(row);
        });
    }

    // Into the layout and the index; the index follows the row's renames.
    void place(Row* row)
    {
        insertRow(row);
        m_rowsOfCommand[row->command()].push_back(row);
        row->setRenameListener([this, row](const QString& from, const QString& to) {
            unindex(from, row);
            m_rowsOfCommand[to].push_back(row);
        });
    }
    void unindex(const QString& command, Row* row)
    {
        const auto it = m_rowsOfCommand.find(command);
        if (it == m_rowsOfCommand.end())
            return;
        it->erase(std::remove(it->begin(), it->end(), row), it->end());
        if (it->empty())
            m_rowsOfCommand.erase(it);
    }
    // Out of the layout and the index, deleted later.
    void takeRow(Row* row)
    {
        unindex(row->command(), row);
        row->setRenameListener({});
        rowsLayout()->removeWidget(row);
        row->hide();
        row->deleteLater();
    }

    void onResetAsked(int actionId)
    {
        if (m_services.removeBinding)
            m_services.removeBinding(actionId);
        removeRowsOfAction(actionId);
        if (m_services.markModified)
            m_services.markModified();
    }

    BindingPageServices m_services;
    std::unordered_map<int, Row*> m_rows;
    std::map<QString, Row*> m_commandRows;
    std::set<QString> m_commands;
    QHash<QString, Ressource*> m_commandTable;
    std::map<QString, std::shared_ptr<const RangedSettings>> m_commandRanges;
    QSet<BindingWidget*> m_pendingRows;
    QHash<QString, std::vector<Row*>> m_rowsOfCommand;
};

// A page that may go meanwhile: null once its widget is deleted.
template<class T>
class PagePointer
{
public:
    PagePointer() = default;
    explicit PagePointer(BindingInterface<T>* page) : m_widget(page ? &page->widget() : nullptr), m_page(page) {}
    BindingInterface<T>* data() const { return m_widget ? m_page : nullptr; }

private:
    QPointer<QWidget> m_widget;
    BindingInterface<T>* m_page = nullptr;
};

} // namespace OV2
