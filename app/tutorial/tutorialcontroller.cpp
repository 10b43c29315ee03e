/*
 * Runs a tutorial as a state machine over the steps of a loaded file. `startTutorial()` copies the
 * tutorial, opens its project, applies its operations and enters the first step; `showItem()` then
 * shows a dialog, highlights features and waits for a button or a validation event. Either one
 * leads to the next substep or step, and after the last to `finish()`; cancelling goes through
 * `end()`. Files refer to widgets, actions and events by name, which three tables resolve to
 * functions. Much work is put off by one event loop turn, so callbacks check that their target
 * still exists.
 */
#include "app/tutorial/tutorialcontroller.h"

#include "app/Groups/groupcontent.h"
#include "app/Help/ov_dialogchoice.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/SaveLoad/projectmanager.h"
#include "app/layers/sceneviewcontroller.h"
#include "app/windowservices.h"
#include "app/qml/leftpanel.h"
#include "app/media/mediacontroller.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "app/settings.h"
#include "app/stats/ov_stats.h"
#include "app/tutorial/tutorialdialog.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

// The pictures of the offer, the end screen and the step arrows.
static void initTutorialResources() { Q_INIT_RESOURCE(tutorial); }

namespace tutorial {

namespace priv {

// Watches one overlay for its hide events; deleting the watcher leaves the
// overlay alone.
class OnWidgetHiddenRoutineHandler : public QObject
{
public:
    OnWidgetHiddenRoutineHandler(QWidget* overlay, std::function<void(OnWidgetHiddenRoutineHandler&)> reaction)
        : m_overlay(overlay), m_reaction(std::move(reaction))
    {
        if (overlay)
            overlay->installEventFilter(this);
    }
    ~OnWidgetHiddenRoutineHandler() override
    {
        // The overlay may have been deleted first; the guarded pointer is then null.
        if (m_overlay)
            m_overlay->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returns false below, so the overlay still handles its own hide event.
        if (watched == m_overlay && event->type() == QEvent::Hide && m_reaction)
            m_reaction(*this);
        return false;
    }

private:
    QPointer<QWidget> m_overlay;
    std::function<void(OnWidgetHiddenRoutineHandler&)> m_reaction;
};

// Calls a function when the signal it was connected to arrives.
class SignalProbe : public QObject
{
    Q_OBJECT
public:
    SignalProbe(QObject* parent, std::function<void(QVariant)> fire) : QObject(parent), m_fire(std::move(fire)) {}
    // Deaf from now on, deleted on a later turn (it may be the caller).
    void cut()
    {
        // Dropping the function silences the probe at once, even for signals that arrive before
        // the deferred deletion.
        m_fire = nullptr;
        deleteLater();
    }
public slots:
    // String based connections need a slot whose arguments fit the signal's, hence one slot for
    // each signature; they all end in `fire()` with a QVariant.
    void onVoid() { fire(QVariant()); }
    void onBool(bool on) { fire(on); }
    void onInt(int value) { fire(value); }
    // Stored as `QObject*` because the condition reads it back with `value<QObject*>()`, which
    // needs exactly that type.
    void onAction(QAction* action) { fire(QVariant::fromValue(static_cast<QObject*>(action))); }

private:
    void fire(const QVariant& value)
    {
        if (m_fire) {
            // A copy: the call may cut this probe.
            const std::function<void(QVariant)> f = m_fire;
            // Calling `m_fire` itself would destroy the callable while it runs, as `cut()` assigns
            // null to it.
            f(value);
        }
    }
    std::function<void(QVariant)> m_fire;
};

} // namespace priv

namespace {

OV2::WindowServices* services() { return OV2::WindowServices::existing(); }

QMainWindow* window()
{
    // Null while there is no main window; the helpers below pass that on as "not found".
    OV2::WindowServices* services = OV2::WindowServices::existing();
    return services ? services->widget() : nullptr;
}

// The first descendant of the main window of that class and name (an empty
// name: any of the class).
QWidget* findWidget(const char* className, const QString& objectName)
{
    QMainWindow* w = window();
    if (!w)
        return nullptr;
    // `findChildren` matches all names for a null string but compares an empty one, so an empty
    // name is turned into a null string. `inherits` takes the class name as text and accepts
    // subclasses too, so the widget's header is not needed.
    for (QWidget* child : w->findChildren<QWidget*>(objectName.isEmpty() ? QString() : objectName))
        if (child->inherits(className))
            return child;
    return nullptr;
}

QList<QObject*> findObjects(const char* className, const QString& objectName)
{
    QList<QObject*> found;
    if (QMainWindow* w = window())
        for (QObject* child : w->findChildren<QObject*>(objectName))
            if (child->inherits(className))
                found.append(child);
    return found;
}

QWidget* lineDuplications()
{
    // Of the three variants the visible one is wanted. The third is the fallback and is returned
    // even when hidden; the result is null only when it does not exist.
    for (const char* name : {"LineNormalDuplications", "LineBoomerangDuplications"})
        if (QWidget* w = findWidget("OV_Widget_SimpleWidget", QLatin1String(name)); w && w->isVisible())
            return w;
    return findWidget("OV_Widget_SimpleWidget", QStringLiteral("LineYoyoDuplications"));
}

QWidget* spinBoxIn(QWidget* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    for (QAbstractSpinBox* box : parent->findChildren<QAbstractSpinBox*>(name))
        return box;
    return nullptr;
}

OV2::Settings* settings()
{
    return &OV2::currentSettings();
}

bool headless() { return settings()->headless(); }

// The left panel's QML view, when the main window has one.
QQuickItem* leftPanelRoot()
{
    OV2::WindowServices* w = services();
    OV2::LeftPanel* panel = w ? w->leftPanel() : nullptr;
    return panel ? panel->rootObject() : nullptr;
}

// Marks every item of that object name (not searching inside a marked one).
int markItems(QQuickItem* item, const QString& name, bool on)
{
    if (!item)
        return 0;
    // The name alone is not enough: `setProperty` on an item without "highlight" would only add a
    // dynamic property that no view reads. Such an item is searched further like any other.
    if (item->objectName() == name && item->property("highlight").isValid()) {
        item->setProperty("highlight", on);
        return 1;
    }
    int marked = 0;
    for (QQuickItem* child : item->childItems())
        marked += markItems(child, name, on);
    return marked;
}

QString productName() { return OV2::productName(); }

using SignalProbeList = std::vector<QPointer<priv::SignalProbe>>;

// Cuts every probe of the list and empties it. The probes may be the
// callers: they are cut now and deleted later.
std::function<void()> probeCutter(const std::shared_ptr<SignalProbeList>& probes)
{
    // The lambda shares ownership of the list, so it also cuts probes added after it was made.
    // Probes deleted meanwhile read as null and are skipped.
    return [probes] {
        for (const QPointer<priv::SignalProbe>& p : *probes)
            if (p)
                p->cut();
        probes->clear();
    };
}

} // namespace

// ---- creation

Controller::Controller() : m_folder(defaultTutorialsFolder())
{
    // The resources come first because dialogs load their pictures from them by path. Features and
    // operations are registered once, while validation events are built anew at each start.
    initTutorialResources();
    registerFeatures();
    registerOperations();
    reload();
}

Controller::~Controller() = default;

namespace {
// Null until the first `instance()` call; `existing()` lets callers look without creating the
// controller and reading the files.
Controller* theController = nullptr;
}

Controller* Controller::instance()
{
    if (!theController)
        theController = new Controller();
    return theController;
}

Controller* Controller::existing() { return theController; }

QString Controller::defaultTutorialsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data") + QStringLiteral("/Tutorials/");
}

void Controller::setTutorialsFolder(const QString& folder)
{
    m_folder = folder;
    reload();
}

bool Controller::reload()
{
    QString error;
    // A false return still leaves usable tutorials in `m_tutorials`. Each reload may replace the
    // list, so pointers got from `tutorial()` must not be kept across one.
    if (loadTutorials(m_folder, m_tutorials, &error))
        return true;
    // The tutorials read before the bad file stay usable.
    qWarning().noquote() << "Could not read the tutorial file" << error;
    // The message is HTML, so the error text is escaped; a "<" in it would otherwise be read as
    // markup.
    OV2::DialogChoiceParameters message(QStringLiteral("Get Started with %1").arg(productName()),
                                        QStringLiteral("<p>A tutorial file could not be read:<br>%1</p>")
                                            .arg(error.toHtmlEscaped()));
    OV2::showDialogChoice(message);
    return false;
}

QStringList Controller::tutorialTitles() const
{
    QStringList titles;
    for (const Tutorial& t : m_tutorials)
        titles << t.title;
    return titles;
}

const Tutorial* Controller::tutorial(const QString& title) const
{
    // Titles are compared exactly, and the first of two equal ones wins.
    for (const Tutorial& t : m_tutorials)
        if (t.title == title)
            return &t;
    return nullptr;
}

QWidget* Controller::feature(const QString& name) const
{
    const auto it = m_features.constFind(name);
    // The table holds finders, not widgets: each call searches the window again, so a widget that
    // was rebuilt is found and one that is absent gives null.
    return it == m_features.constEnd() ? nullptr : (*it)();
}

// ---- registries

void Controller::registerFeatures()
{
    struct Named
    {
        const char* feature;
        const char* className;
        const char* objectName;
    };
    // Static, and filled with string literals, so the pointers captured by the finders stay valid
    // after this method returns.
    static const Named named[] = {
        {"AddPlayer", "OV2::AddPlayerButton", "b_DrawPlayer"},
        {"AddSource", "QPushButton", "pb_addSources"},
        {"AddTriangle", "QPushButton", "b_DrawTriangle"},
        {"BorderEffectToggle", "QPushButton", "pb_toggleBorder"},
        {"Canvas", "OV_CanvasDrawWidget", ""},
        {"LinePresetsButton", "QPushButton", "pb_linePresets"},
        {"Effects", "OV_CustomButton", "Effects"},
        {"ShadersDialog", "OV2::ShadersLibraryDialog", ""},
        {"Source/connectToPlayer", "QPushButton", "pb_attachToCurrentPlayer"},
    };
    for (const Named& n : named) {
        const char* className = n.className;
        const QString objectName = QLatin1String(n.objectName);
        m_features.insert(QLatin1String(n.feature), [className, objectName] { return findWidget(className, objectName); });
    }
    // The tab bar is returned rather than the whole tab widget, so an overlay or a dialog is
    // placed by the tabs and not by the page.
    m_features.insert(QStringLiteral("LineEffectTab"), []() -> QWidget* {
        auto* tabs = qobject_cast<QTabWidget*>(findWidget("QTabWidget", QStringLiteral("tabWidget_outline")));
        return tabs ? tabs->tabBar() : nullptr;
    });
    m_features.insert(QStringLiteral("LineEffectDuplications"), [] { return lineDuplications(); });
    m_features.insert(QStringLiteral("LineEffectDuplications/number"),
                      [] { return spinBoxIn(lineDuplications(), QStringLiteral("sb_number")); });
    m_features.insert(QStringLiteral("LineEffectDuplications/innerOffset"),
                      [] { return spinBoxIn(lineDuplications(), QStringLiteral("valueSpinBox")); });
    // Known, but with no widget: a dialog placed relative to it falls back to the main window.
    m_features.insert(QStringLiteral("Output"), []() -> QWidget* { return nullptr; });
}

void Controller::registerOperations()
{
    // The argument is ignored, so reverting this operation selects the category again.
    m_operations.insert(QStringLiteral("SelectBorderCategory"), [](bool) {
        const OV_GroupContent::EffectsPanelAccess access = OV_GroupContent::effectsPanelAccess();
        if (access.switchToCategory)
            access.switchToCategory(0);
    });
    m_operations.insert(QStringLiteral("CatalinaProjectionWarning/Disable"), [](bool) {});
    m_operations.insert(QStringLiteral("LineEffectDuplications/Fold"), [](bool apply) {
        // Called by name through the meta-object, so the section's class is not needed. Applying
        // folds the section with `setUnfolded(false)`, reverting unfolds it.
        if (QWidget* section = lineDuplications())
            QMetaObject::invokeMethod(section, "setUnfolded", Q_ARG(bool, !apply));
    });
    m_operations.insert(QStringLiteral("HideSequencer"), [](bool apply) {
        QMainWindow* w = window();
        if (!w)
            return;
        for (QDockWidget* dock : w->findChildren<QDockWidget*>())
            if (w->dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
                dock->setVisible(!apply);
    });
    m_operations.insert(QStringLiteral("ProjectionWindow/Close"), [](bool apply) {
        QMainWindow* w = window();
        QAction* windowed = w ? w->findChild<QAction*>(QStringLiteral("actionOutputWindowed")) : nullptr;
        // `trigger()` toggles, so it may be called only when the state is the wrong one. Applying
        // with the window open (checked, true == true) closes it; applying with it closed does
        // nothing; reverting opens it again if it is closed.
        if (windowed && windowed->isEnabled() && windowed->isChecked() == apply)
            windowed->trigger();
    });
    m_operations.insert(QStringLiteral("SelectFirstAvailablePlayer"), [](bool) {
        if (!OV2::MappingManager::exists())
            return;
        OV2::MappingManager* maps = OV2::MappingManager::instance();
        maps->applyToCurrentMapping([maps](OV2::Mapping& map) {
            // A player that is already selected is kept, and the selection is left as it is.
            // Otherwise the selection is cleared and the first player in the map's order is
            // selected; a map without players ends with nothing selected.
            for (const OV2::MappingGeoObject* shape : map.selectedMappingGeoObjects())
                if (shape->isPlayer())
                    return;
            maps->setAllSelected(map.mappingID(), false, true);
            for (OV2::MappingGeoObject* shape : map.mappingGeoObjects())
                if (shape->isPlayer()) {
                    maps->setMappingGeoObjectSelected(map.mappingID(), shape->id(), true);
                    return;
                }
        });
    });
}

void Controller::buildValidationEvents()
{
    // Filled locally and assigned at the end, so the table changes in one step.
    QHash<QString, ValidationEvent> events;

    // Widget-signal events: every object of the class and name, found one
    // turn after the step shows (its widgets may come with it).
    struct WidgetEvent
    {
        const char* name;
        const char* className;
        const char* objectName;
        // `SIGNAL` and `SLOT` strings let the table name signals of classes whose headers are not
        // included. The signal's arguments must fit the slot, and a mismatch shows only as a
        // warning when the connection is made.
        const char* signal;
        const char* slot;
        std::function<bool(const QVariant&)> condition;
    };
    // For `clicked(bool)` this passes only a click that leaves a checkable button switched on;
    // switching it off does not complete the step.
    const auto isTrue = [](const QVariant& v) { return v.toBool(); };
    const auto always = [](const QVariant&) { return true; };
    // Recognises the action by object name or by its text without mnemonics: "&Windowed" is
    // compared as "Windowed".
    const auto windowedAction = [](const QVariant& v) {
        auto* action = qobject_cast<QAction*>(v.value<QObject*>());
        return action
               && (action->objectName() == QLatin1String("actionOutputWindowed")
                   || QString(action->text()).remove(QLatin1Char('&')) == QLatin1String("Windowed"));
    };
    const WidgetEvent widgetEvents[] = {
        {"EffectsPanelOpened", "OV_CustomButton", "Effects", SIGNAL(clicked(bool)), SLOT(onBool(bool)), isTrue},
        {"LineEffect/Duplications/Opened", "OV_Widget_SimpleWidget", "LineNormalDuplications",
         SIGNAL(foldOrUnfold(bool)), SLOT(onBool(bool)), isTrue},
        {"AddSource/clicked", "AddSourceMenu", "SourcesBin/AddSourceMenu", SIGNAL(aboutToShow()), SLOT(onVoid()), always},
        {"AddSource/Shader/clicked", "AddSourceMenu", "SourcesBin/AddSourceMenu", SIGNAL(addShaderTriggered()),
         SLOT(onVoid()), always},
        {"Sources/any/connectToPlayer/clicked", "QPushButton", "pb_attachToCurrentPlayer", SIGNAL(clicked(bool)),
         SLOT(onBool(bool)), isTrue},
        {"MainMenu/Output/clicked", "QMenu", "MainMenu/Output", SIGNAL(aboutToShow()), SLOT(onVoid()), always},
        {"MainMenu/Output/Windowed/clicked", "QMenu", "MainMenu/Output", SIGNAL(triggered(QAction*)),
         SLOT(onAction(QAction*)), windowedAction},
    };
    for (const WidgetEvent& e : widgetEvents) {
        // One list for each event, shared by `connect` and `disconnect`, so either of them sees
        // the probes the other knows.
        auto probes = std::make_shared<SignalProbeList>();
        const std::function<void()> cut = probeCutter(probes);
        const char* className = e.className;
        const QString objectName = QLatin1String(e.objectName);
        const char* signal = e.signal;
        const char* slot = e.slot;
        const auto condition = e.condition;
        ValidationEvent event;
        event.disconnect = cut;
        event.connect = [this, probes, cut, className, objectName, signal, slot, condition](std::function<void()> callback) {
            QTimer::singleShot(0, this, [this, probes, cut, className, objectName, signal, slot, condition, callback] {
                for (QObject* sender : findObjects(className, objectName)) {
                    auto* probe = new priv::SignalProbe(this, [cut, condition, callback](const QVariant& value) {
                        // A signal that fails the condition leaves the probes in place, so the
                        // user can try again.
                        if (!condition(value))
                            return;
                        // Cut before the callback: several senders may match the name, and the
                        // first accepted signal must silence them all. The callback may also show
                        // the next item, whose probes must not be cut by this one.
                        cut();
                        callback();
                    });
                    probes->push_back(probe);
                    QObject::connect(sender, signal, probe, slot);
                }
            });
        };
        events.insert(QLatin1String(e.name), event);
    }

    // The border effect switched off, or the first outline tab double-clicked.
    {
        auto probes = std::make_shared<SignalProbeList>();
        const std::function<void()> cut = probeCutter(probes);
        ValidationEvent event;
        event.disconnect = cut;
        event.connect = [this, probes, cut](std::function<void()> callback) {
            // Both probes share this function, so whichever of the two gestures comes first
            // removes the other and the step advances once.
            auto fire = [cut, callback] {
                cut();
                callback();
            };
            // Unlike the events in the table, the widgets are looked up at once. If one of the two
            // is missing, the other gesture alone completes the step.
            if (QObject* toggle = findWidget("EffectToggleWidget", QStringLiteral("borderToggleWidget"))) {
                auto* probe = new priv::SignalProbe(this, [fire](const QVariant& on) {
                    if (!on.toBool())
                        fire();
                });
                probes->push_back(probe);
                QObject::connect(toggle, SIGNAL(toggledEdited(bool)), probe, SLOT(onBool(bool)));
            }
            if (QObject* tabs = findWidget("QTabWidget", QStringLiteral("tabWidget_outline"))) {
                // Only the tab with index 0 counts; a double click on another tab leaves both
                // probes waiting.
                auto* probe = new priv::SignalProbe(this, [fire](const QVariant& index) {
                    if (index.toInt() == 0)
                        fire();
                });
                probes->push_back(probe);
                QObject::connect(tabs, SIGNAL(tabBarDoubleClicked(int)), probe, SLOT(onInt(int)));
            }
        };
        events.insert(QStringLiteral("BorderEffect/Off"), event);
    }

    // Model events: a check one turn after each notification; each fires
    // at most once between two starts.
    struct ModelEvent
    {
        QString name;
        QObject* sender;
        std::function<QMetaObject::Connection(QObject* context, std::function<void()> notify)> subscribe;
        std::function<bool()> check;
    };
    auto onCurrentMap = [](const std::function<bool(OV2::Mapping&)>& test) {
        // Stays false when there is no manager or when the test is not run, so a missing map never
        // completes a step.
        bool result = false;
        if (OV2::MappingManager::exists())
            OV2::MappingManager::instance()->applyToCurrentMapping([&](OV2::Mapping& map) { result = test(map); });
        return result;
    };
    OV2::MappingManager* maps = OV2::MappingManager::exists() ? OV2::MappingManager::instance() : nullptr;
    OV2::SceneViewController* layers = OV2::SceneViewController::exists() ? OV2::SceneViewController::instance() : nullptr;
    OV2::MediaController* media = services() ? services()->mediaController() : nullptr;
    // The subscription to a model signal, whatever it carries.
    const auto on = [](auto* sender, auto signal) {
        // Qt lets a functor take fewer arguments than the signal sends, so one wrapper fits
        // signals of any signature. `context` ends the connection when the controller is
        // destroyed.
        return [sender, signal](QObject* context, std::function<void()> notify) {
            return QObject::connect(sender, signal, context, [notify] { notify(); });
        };
    };
    // Only stores the pointer; `maps` may be null here, and the subscription is used solely inside
    // the check for it below.
    const auto onSelection = on(maps, &OV2::MappingManager::selectionChanged);
    std::vector<ModelEvent> modelEvents;
    if (maps) {
        modelEvents.push_back({QStringLiteral("ShapesSelected/3"), maps, onSelection, [onCurrentMap] {
                                   return onCurrentMap([](OV2::Mapping& m) { return m.selectedMappingGeoObjects().size() >= 3; });
                               }});
        // Tested at each selection change: it is met as soon as any shape of the current map is
        // clipped, whether or not that shape is the one selected.
        modelEvents.push_back({QStringLiteral("Player/any/clip/clicked"), maps, onSelection, [onCurrentMap] {
                                   return onCurrentMap([](OV2::Mapping& m) {
                                       for (const OV2::MappingGeoObject* shape : m.mappingGeoObjects())
                                           if (shape->clipped())
                                               return true;
                                       return false;
                                   });
                               }});
    }
    if (layers)
        modelEvents.push_back({QStringLiteral("Groups/2"), layers, on(layers, &OV2::SceneViewController::groupAdded),
                               [] {
                                   bool two = false;
                                   if (OV2::SequenceManager::exists())
                                       OV2::SequenceManager::instance()->applyOnEditedSequence(
                                           [&](OV2::SequenceBackend& s) { two = s.groupContents().size() >= 2; });
                                   return two;
                               }});
    // The signal is proof enough that a source was loaded, so the check has nothing left to ask.
    if (media)
        modelEvents.push_back({QStringLiteral("Sources/1"), media, on(media, &OV2::MediaController::mediaLoaded),
                               [] { return true; }});
    for (const ModelEvent& m : modelEvents) {
        auto fired = std::make_shared<bool>(false);
        auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
        auto cut = [connections] {
            for (const QMetaObject::Connection& c : *connections)
                QObject::disconnect(c);
            connections->clear();
        };
        ValidationEvent event;
        event.disconnect = cut;
        const auto subscribe = m.subscribe;
        const auto check = m.check;
        event.connect = [this, fired, cut, connections, subscribe, check](std::function<void()> callback) {
            connections->push_back(subscribe(this, [this, fired, cut, check, callback] {
                QTimer::singleShot(0, this, [fired, cut, check, callback] {
                    // Several notifications can arrive in one turn and each queues a check. The
                    // first that passes sets `fired`, and the ones behind it return here. The
                    // check runs a turn late so that it sees the model after the change is
                    // complete.
                    if (*fired || !check())
                        return;
                    *fired = true;
                    cut();
                    callback();
                });
            }));
        };
        events.insert(m.name, event);
    }
    m_validationEvents = events;
}

// ---- the step machine

const Step* Controller::currentStepRecord() const
{
    // Null without a tutorial and also once `m_step` has passed the last step, which is how
    // `onNextStepRequested()` recognises the end.
    if (!m_current || m_step < 0 || m_step >= m_current->steps.size())
        return nullptr;
    return &m_current->steps[m_step];
}

const Step* Controller::currentSubstepRecord() const
{
    const Step* step = currentStepRecord();
    if (!step || m_substep < 0 || m_substep >= step->substeps.size())
        return nullptr;
    return &step->substeps[m_substep];
}

void Controller::disconnectEvent(const QString& name)
{
    const auto it = m_validationEvents.constFind(name);
    if (it != m_validationEvents.constEnd() && it->disconnect)
        it->disconnect();
}

void Controller::closeDialog()
{
    if (Dialog* d = m_dialog.data()) {
        // Closing a QDialog rejects it, and `rejected` is connected to `onTutorialCancelled()`.
        // Without the block each move to the next step would cancel the tutorial.
        d->blockSignals(true);
        d->close();
    }
    m_dialog.clear();
}

void Controller::startTutorial(const QString& title)
{
    // Ends the running tutorial without opening an empty project, as the new tutorial brings its
    // own.
    if (m_running)
        end(false);
    deleteHideWatchers();
    // Built at each start because the model events hold pointers to the managers that exist now,
    // and because their `fired` flags have to begin at false.
    buildValidationEvents();
    reload();
    const Tutorial* found = tutorial(title);
    if (!found) {
        qWarning().noquote() << "Tried to start tutorial" << QStringLiteral("\"%1\"").arg(title)
                             << "but could not find it amongst loaded tutorials!";
        return;
    }
    if (found->steps.isEmpty()) {
        qWarning().noquote() << "The tutorial" << QStringLiteral("\"%1\"").arg(title) << "has no steps";
        OV2::DialogChoiceParameters message(QStringLiteral("Get Started with %1").arg(productName()),
                                            QStringLiteral("<p>The tutorial <b>%1</b> has no steps.</p>")
                                                .arg(title.toHtmlEscaped()));
        OV2::showDialogChoice(message);
        return;
    }
    // A copy, since `reload()` can replace the list while the tutorial runs and would leave
    // `m_current` dangling.
    m_currentCopy = *found;
    m_current = &m_currentCopy;
    m_step = 0;
    m_substep = 0;
    OV2::ProjectManager* projects = services() ? services()->projectManager() : nullptr;
    // `m_running` is still false here, so a `stopTutorial()` call caused by the project change
    // returns at once instead of ending the tutorial being started. A refusal has nothing to undo
    // but `m_current`. The operations follow later, so they act on the template project.
    if (projects && !projects->openTutorialProject(m_current->templateProject)) {
        m_current = nullptr;
        return;
    }
    for (const Operation& o : m_current->operations)
        if (const auto it = m_operations.constFind(o.action); it != m_operations.constEnd())
            (*it)(true);
    // Set before the step is entered: the highlights queued by `showItem()` give up when it is
    // false.
    m_running = true;
    enterStep();
}

void Controller::enterStep()
{
    const Step* step = currentStepRecord();
    if (!step)
        return;
    // A step with substeps serves only as their container: its own text, validation and highlights
    // are not shown.
    if (!step->substeps.isEmpty()) {
        m_substep = 0;
        showItem(step->substeps.front(), true);
    } else {
        showItem(*step, false);
    }
}

void Controller::showItem(const Step& item, bool isSubstep)
{
    // Runs before the anchor and the highlights are looked up, so that they find the widgets this
    // operation brings up. An empty or unknown name is skipped.
    if (const auto it = m_operations.constFind(item.preliminaryOperation); it != m_operations.constEnd())
        (*it)(true);
    // Counted from 1. Substeps share their step's number: with `m_step` 2 in a tutorial of 8
    // steps, each of them shows 3 and 8.
    const int stepNumber = m_step + 1;
    const int stepCount = m_current ? int(m_current->steps.size()) : 0;
    if (Dialog* d = m_dialog.data()) {
        // A dialog used again still carries the connections of the previous item; kept, they would
        // make one click advance twice.
        disconnect(d, nullptr, this, nullptr);
        d->setText(item.text);
        d->setStepIndicator(stepNumber, stepCount);
    } else {
        m_dialog = new Dialog(stepNumber, stepCount, item.text);
    }
    Dialog* d = m_dialog.data();
    if (isSubstep)
        connect(d, &Dialog::nextButtonClicked, this, &Controller::onNextSubstepRequested);
    else
        connect(d, &Dialog::nextButtonClicked, this, &Controller::onNextStepRequested);
    if (!item.validation.isEmpty()) {
        // With a validation event the button is shown only if the item asks for the user's
        // confirmation as well; either of the two then moves on.
        d->setNextButtonVisible(item.requiresUserValidation);
        if (const auto it = m_validationEvents.constFind(item.validation); it != m_validationEvents.constEnd()) {
            // The event keeps the callback for as long as it is connected, so the controller is
            // held by a guarded pointer.
            const QPointer<Controller> self(this);
            it->connect([self, isSubstep] {
                if (!self)
                    return;
                if (isSubstep)
                    self->onNextSubstepRequested();
                else
                    self->onNextStepRequested();
            });
        }
    } else {
        d->setNextButtonVisible(true);
    }
    connect(d, &QDialog::rejected, this, &Controller::onTutorialCancelled);
    // The main window is the anchor unless the feature exists at this moment.
    QWidget* anchor = window();
    if (QWidget* w = feature(item.position.relativeTo))
        anchor = w;
    QPoint point = item.position.offset;
    // Makes the offset apply to the dialog's right edge: an x of 10 with a dialog 300 wide becomes
    // -290. The text is set earlier, so the width belongs to this item.
    if (item.position.alignLeft)
        point.rx() -= d->width();
    d->place(point, anchor);
    showHighlights(item);
    d->show();
}

void Controller::onNextStepRequested()
{
    closeDialog();
    clearHighlights();
    // Must come before the increment, because the record is looked up by `m_step`. After a button
    // click the event is still connected and would otherwise advance a later step.
    if (const Step* step = currentStepRecord())
        disconnectEvent(step->validation);
    ++m_step;
    if (currentStepRecord()) {
        enterStep();
        return;
    }
    deleteHideWatchers();
    // `finish()` opens a modal end screen, so it waits until the click or signal that led here has
    // returned.
    QTimer::singleShot(0, this, [this] {
        closeDialog();
        QTimer::singleShot(0, this, [this] { finish(); });
    });
}

void Controller::onNextSubstepRequested()
{
    closeDialog();
    clearHighlights();
    if (const Step* substep = currentSubstepRecord())
        disconnectEvent(substep->validation);
    ++m_substep;
    // With two substeps the index goes from 1 to 2, the lookup gives null and the parent step is
    // left. `enterStep()` sets the index back to 0 when the next step has substeps.
    if (const Step* substep = currentSubstepRecord())
        showItem(*substep, true);
    else
        onNextStepRequested();
}

void Controller::onTutorialCancelled()
{
    end(true);
    showFindTutorialNote();
}

void Controller::stopTutorial(bool newProject)
{
    // Leaves without a note when nothing runs, so calls made after the tutorial has ended have no
    // effect.
    if (!m_running)
        return;
    end(newProject);
    showFindTutorialNote();
}

void Controller::end(bool newProject)
{
    // First of all, because removing the overlays hides them, and a watcher would take that as a
    // reason to show them again.
    deleteHideWatchers();
    if (const Step* step = currentStepRecord()) {
        disconnectEvent(step->validation);
        if (const Step* substep = currentSubstepRecord())
            disconnectEvent(substep->validation);
    }
    // This and the end operations read `m_current` and the indices, so they run before the pointer
    // is cleared.
    recordProgress();
    clearHighlights();
    runEndOperations();
    closeDialog();
    m_current = nullptr;
    // Cleared before the new project is opened, so a `stopTutorial()` call coming back from there
    // does nothing.
    m_running = false;
    if (newProject)
        if (OV2::ProjectManager* projects = services() ? services()->projectManager() : nullptr)
            projects->newProject(false);
}

void Controller::finish()
{
    // `m_step` is already past the last step: a completed tutorial of 8 steps is recorded as
    // "9.0", which sets it apart from one left on its last step.
    recordProgress();
    showEndDialog();
    runEndOperations();
    // Only completing this one tutorial turns off the offer at startup.
    if (m_current && m_current->title == QStringLiteral("Learn %1 in 3 minutes").arg(productName()))
        settings()->setDontShowAgain(OV2::Settings::TutorialAtStartup, true);
    // Cleared before `newProject()`, while `m_running` is still true: a `stopTutorial()` call from
    // there then shows the note but finds no tutorial whose progress or end operations it could
    // run a second time.
    m_current = nullptr;
    if (OV2::ProjectManager* projects = services() ? services()->projectManager() : nullptr)
        projects->newProject(false);
    // The project manager stops a running tutorial before it replaces the
    // project; the note comes from there, or here when it did not.
    if (m_running) {
        m_running = false;
        showFindTutorialNote();
    }
    if (OV2::WindowServices* w = services())
        w->openHomePage(false);
    m_running = false;
}

void Controller::recordProgress()
{
    if (!m_current)
        return;
    const Step* step = currentStepRecord();
    // `m_substep` may keep a value from an earlier step, so it counts only when this step has
    // substeps.
    const int substep = step && !step->substeps.isEmpty() ? m_substep : 0;
    // The step counts from 1 and the substep from 0: `m_step` 2 with `m_substep` 1 gives "3.1",
    // and a step without substeps gives "3.0".
    const QString progress = QStringLiteral("%1.%2").arg(m_step + 1).arg(substep);
    if (window())
        if (OV_Stats* stats = OV_Stats::current())
            stats->values().tutorialStep = progress;
}

void Controller::runEndOperations()
{
    if (!m_current)
        return;
    for (const Operation& o : m_current->operations) {
        const auto it = m_operations.constFind(o.action);
        if (it == m_operations.constEnd())
            continue;
        // An operation with any other end setting keeps the effect it had at the start.
        if (o.atTutorialEnd == Operation::AtEnd::DoAgain)
            (*it)(true);
        else if (o.atTutorialEnd == Operation::AtEnd::Revert)
            (*it)(false);
    }
}

// ---- highlights

void Controller::showHighlights(const Step& item)
{
    for (const Highlight& h : item.highlights) {
        if (h.feature.isEmpty())
            continue;
        // A name in the table is a widget and gets an overlay. Any other name is taken for the
        // object name of QML items in the left panel.
        if (m_features.contains(h.feature)) {
            const QString feature = h.feature;
            const QString type = h.type;
            const QPoint offset = h.offset;
            // One turn later, so that widgets created along with the step can be found. The
            // tutorial may have ended in the meantime, which the check inside catches.
            QTimer::singleShot(0, this, [this, feature, type, offset] {
                if (!m_running)
                    return;
                auto overlay = std::make_unique<HighlightWidget>(this->feature(feature), type, offset);
                HighlightWidget* shown = overlay.get();
                m_highlightWidgets.push_back(std::move(overlay));
                // A hidden overlay (its window minimised, its target's tab
                // left) is put on the feature's current widget again.
                m_hideWatchers.push_back(std::make_unique<priv::OnWidgetHiddenRoutineHandler>(
                    shown, [this, feature, shown](priv::OnWidgetHiddenRoutineHandler&) {
                        // Waits until the hide event has been dealt with. By then the overlay may
                        // be gone, so `shown` is only compared with the addresses in the list and
                        // never dereferenced. If the feature itself is hidden, the overlay stays
                        // hidden too.
                        QTimer::singleShot(0, this, [this, feature, shown] {
                            for (auto& o : m_highlightWidgets)
                                if (o.get() == shown && !o->isVisible()) {
                                    if (QWidget* target = this->feature(feature); target && target->isVisible()) {
                                        o->place();
                                        o->show();
                                    }
                                }
                        });
                    }));
            });
        } else if (!headless()) {
            markQmlItems(h.feature, true, true);
        }
    }
}

void Controller::markQmlItems(const QString& name, bool on, bool record)
{
    const int marked = markItems(leftPanelRoot(), name, on);
    // Recorded only when something was marked. `clearHighlights()` passes false because it walks
    // this very list, which must not grow meanwhile.
    if (record)
        for (int i = 0; i < marked; ++i)
            m_qmlHighlights.append(name);
}

void Controller::clearHighlights()
{
    m_highlightWidgets.clear();
    if (!headless())
        for (const QString& name : m_qmlHighlights)
            markQmlItems(name, false, false);
    m_qmlHighlights.clear();
}

void Controller::deleteHideWatchers() { m_hideWatchers.clear(); }

// ---- welcome offer, end screen, reminder note

OV_DialogChoice* makeTutorialChoiceDialog(const QString& title, const QString& subtitle, const QString& extra,
                                          const QString& imagePath)
{
    auto* dialog = new OV_DialogChoice(nullptr, QString(), QStringLiteral("Get Started with %1").arg(productName()), true);
    // The dialog has no parent and deletes itself, so the pointer must not be used once `exec()`
    // has returned.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* picture = new QLabel(dialog);
    picture->setPixmap(QPixmap(imagePath));
    picture->setScaledContents(true);
    picture->setFixedSize(200, 116);
    picture->setAlignment(Qt::AlignCenter);
    dialog->addWidgetToPool(picture, false);
    dialog->enableLinksInText();
    // The three texts go in as HTML, so markup in a tutorial's title or subtitle takes effect.
    // `arg` with several strings replaces them in one pass, so a "%1" within a text is not
    // replaced again.
    dialog->setInfoText(QStringLiteral("<p>%1<br><br>%2%3<br></p>")
                            .arg(QStringLiteral("<b>%1</b>").arg(title),
                                 QStringLiteral("<span style=\"font-size:11px; color:#cccccc\">%1</span>").arg(subtitle),
                                 extra.isEmpty() ? QString() : QStringLiteral("<br><br>") + extra));
    return dialog;
}

namespace {
const char* const onboardingPicture = ":/icones/tutorial/onboarding.png";

void centreOn(QWidget* dialog, const QWidget* main)
{
    dialog->move(main->rect().center() - dialog->rect().center());
}

// Keeps a window above another and with the keyboard while it is shown:
// without a window manager, the window under it, once raised, activated or
// given a new native window (as the main window is when its panels come
// up), would cover it and keep the keys.
class KeepAbove : public QObject
{
public:
    // A child of the dialog, so it is deleted with it, and Qt then drops the event filter from the
    // window below.
    KeepAbove(QWidget* top, QWidget* under) : QObject(top), m_top(top) { under->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The dialog is also the timer's context, so a raise still pending when it is deleted is
        // dropped.
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
        case QEvent::WinIdChange:
        case QEvent::ZOrderChange:
            // After the change is done: a raise inside it would be undone.
            QTimer::singleShot(0, m_top, [top = m_top] {
                if (!top->isVisible())
                    return;
                top->raise();
                top->activateWindow();
            });
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_top;
};
} // namespace

bool Controller::askToStartTutorial()
{
    QMainWindow* w = window();
    // The offer takes its title and subtitle from the current tutorial, so the caller sets
    // `m_current` beforehand.
    if (!m_current)
        return false;
    // Guarded because the layer belongs to the main window, which could be destroyed while the
    // dialog's event loop runs.
    QPointer<QWidget> dim;
    if (w) {
        dim = new QWidget(w);
        dim->setObjectName(QStringLiteral("tutorialDimLayer"));
        // An alpha of 153 out of 255 darkens the window by 60 percent.
        dim->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 153);"));
        dim->setAttribute(Qt::WA_StyledBackground);
        dim->setGeometry(QRect(QPoint(0, 0), w->size()));
        dim->show();
        dim->raise();
    }
    OV_DialogChoice* dialog =
        makeTutorialChoiceDialog(m_current->title, m_current->subtitle, QString(), QLatin1String(onboardingPicture));
    dialog->setObjectName(QStringLiteral("tutorialWelcomeOffer"));
    dialog->setDontShowAgainOption(OV2::Settings::TutorialAtStartup, QStringLiteral("Don't show this again"));
    dialog->setButtonsTexts(QString(), QStringLiteral("Start Tutorial"), QString());
    // The lambdas below hold it by reference, which works because `exec()` does not return before
    // the dialog is closed.
    bool result = false;
    connect(dialog, &OV_DialogChoice::middleButton, dialog, [dialog, &result] {
        result = true;
        dialog->accept();
    });
    // The declining paths all end in `reject()`; only the middle button sets the result to true.
    connect(dialog, &OV_DialogChoice::cancelled, dialog, &QDialog::reject);
    // Escape answers as the left button, which closes nothing by itself in a
    // dialog deleted when closed: here it declines the offer.
    connect(dialog, &OV_DialogChoice::leftButton, dialog, &QDialog::reject);
    connect(dialog, &QDialog::rejected, dialog, [&result] { result = false; });
    if (w) {
        // The dim layer is a child of the window: it stays at (0, 0).
        connect(services(), &OV2::WindowServices::resized, dialog, [dim, dialog, w](QSize size) {
            if (dim)
                dim->setGeometry(QRect(QPoint(0, 0), size));
            centreOn(dialog, w);
        });
        connect(services(), &OV2::WindowServices::moved, dialog, [dim, dialog, w] {
            if (dim)
                dim->move(0, 0);
            centreOn(dialog, w);
        });
        dialog->adjustSize();
        // The dialog is a window of its own and needs screen coordinates. A main window of 1200 x
        // 800 at (100, 50) and a dialog of 400 x 300 give (500, 300). `adjustSize()` comes first
        // so that the size is the final one.
        dialog->move(w->mapToGlobal(w->rect().center()) - dialog->rect().center());
        new KeepAbove(dialog, w);
    }
    dialog->exec();
    // Deleted by hand, as its parent, the main window, lives on; deleting null is harmless if it
    // has already gone.
    delete dim.data();
    return result;
}

void Controller::showEndDialog()
{
    if (!m_current)
        return;
    const QString extra = QStringLiteral("<a href=\"%1\"><span style=\"text-decoration: underline; color:#ffb11b\">"
                                         "See more resources</span></a>")
                              .arg(settings()->store().value(QStringLiteral("helpResourcesUrl"),
                                                             QStringLiteral("https://orvane.app/learn"))
                                       .toString());
    OV_DialogChoice* dialog =
        makeTutorialChoiceDialog(m_current->endTitle, m_current->endSubtitle, extra, QLatin1String(onboardingPicture));
    dialog->setObjectName(QStringLiteral("tutorialEndScreen"));
    dialog->setButtonsTexts(QString(), QStringLiteral("Finish Tutorial"), QString());
    // With the close button hidden, the middle button is the one offered for leaving this screen.
    dialog->setCloseButtonVisible(false);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    connect(dialog, &OV_DialogChoice::middleButton, dialog, &QDialog::close);
    if (QMainWindow* w = window()) {
        dialog->adjustSize();
        QPoint at = w->mapToGlobal(w->rect().center()) - dialog->rect().center();
        // Moves the dialog right of the centre by three quarters of its width: 400 wide and
        // centred at x 500, it lands at 800.
        at.setX(int(dialog->width() * 0.75 + at.x()));
        dialog->move(at);
    }
    dialog->exec();
}

void Controller::offerTutorialAtStartup()
{
    if (m_tutorials.empty())
        return;
    // Runs that answer no question (scripted shows, headless set-ups) get no
    // offer: it would wait for a person.
    if (OV2::dialogsAreNonInteractive())
        return;
    // The first file's tutorial, in file-name order.
    m_currentCopy = m_tutorials.front();
    // Set only so that the offer has something to describe; `m_running` stays false, so
    // `startTutorial()` finds nothing to end.
    m_current = &m_currentCopy;
    if (askToStartTutorial()) {
        startTutorial(m_currentCopy.title);
        return;
    }
    // Declined: the state returns to "no tutorial" before the note appears.
    m_current = nullptr;
    deleteHideWatchers();
    clearHighlights();
    closeDialog();
    m_running = false;
    showFindTutorialNote();
}

void showFindTutorialNote()
{
    // The note would otherwise come up while the application is shutting down.
    if (OV2::WindowServices* w = services(); w && w->isClosing())
        return;
    OV2::DialogChoiceParameters note(QStringLiteral("Get Started with %1").arg(productName()),
                                     QStringLiteral("<p>Find the <b>Tutorial</b> at any time in the <b>Help</b> menu</p>"));
    note.leftButtonText.clear();
    note.middleButtonText = QStringLiteral("Got it!");
    note.rightButtonText.clear();
    note.width = 322;
    // Not modal, so the caller goes on at once; `finish()` still has to open the home page after
    // it.
    note.modal = false;
    OV2::showDialogChoice(note);
}

Dialog* Controller::dialog() const { return m_dialog.data(); }

} // namespace tutorial

#include "tutorialcontroller.moc"
