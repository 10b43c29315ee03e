/*
 * Holds the one process-wide pointer to the installed registry, with a fallback behind it so that
 * callers need no null check. Installing does not take ownership, and registrations made with the
 * fallback are not replayed to a registry installed later. The destruction flags are independent
 * of this and can outlive the object they watch.
 */
#include "app/learnableregistry.h"

#include "src/ressource/ressource.h"
#include "src/interface/learnablecontrols.h"
#include "src/ressource/ressourceclient.h"

#include <QDebug>
#include <QObject>

namespace OV2 {

namespace {

LearnableRegistry* s_installed = nullptr;

// Binds nothing: what it is handed is deleted at once.
class UnboundRegistry final : public LearnableRegistry
{
public:
    LearnableConnectionRequest registerInput(LearnProtocol, Ressource* input, RessourceClient* client, const QString&,
                                             LearnableControl*) override
    {
        delete client;
        delete input;
        // An empty function: calling it would throw, so a caller tests it first.
        return {};
    }
    void addOscCommand(const QString&, const QString&, LearnableOscHandler, LearnableOscFeedback,
                       const QObject*) override
    {
    }
    void registerCommand(LearnableControl*, const WatchedButton&, int, const QString&) override {}
    void registerOscCommand(const WatchedButton&, const QString&) override {}
    void registerToggle(LearnableControl*, QAbstractButton*, const QString&, bool) override {}
    void registerButton(LearnablePushButton*, const QString&, bool) override {}
    void registerTrigger(LearnableControl*, std::function<void()>, const QString&) override {}
    void onLearningChanged(QObject*, std::function<void()>) override {}
    void deferCommands(const QStringList&, QObject*, std::function<void()>) override {}
    void forgetDeferred(const QObject*) override {}
};

} // namespace

LearnableRegistry::~LearnableRegistry()
{
    // Destroying a registry that is not the installed one leaves the installed one in place.
    if (s_installed == this)
        s_installed = nullptr;
}

LearnableRegistry* LearnableRegistry::existing()
{
    return s_installed;
}

void LearnableRegistry::install(LearnableRegistry* registry)
{
    s_installed = registry;
}

LearnableRegistry& learnableRegistry()
{
    static UnboundRegistry unbound;
    // Chosen anew at each call, so a kept reference would miss a later install or removal.
    return s_installed ? *s_installed : unbound;
}

DestructionFlag watchDestruction(QObject* object)
{
    auto flag = std::make_shared<bool>(false);
    if (!object) {
        qWarning() << "Trying to watch destruction of a non QObject !";
        return flag;
    }
    // The lambda shares ownership of the flag, so it can be written even after the caller dropped
    // its copy. QObject's destructor emits the signal, so the flag is still false while derived
    // destructors run.
    QObject::connect(object, &QObject::destroyed, [flag] { *flag = true; });
    return flag;
}

DestructionFlag watchDestruction(LearnableControl* control)
{
    // A null control and one that is no QObject both end in the warning branch.
    return watchDestruction(control ? dynamic_cast<QObject*>(control) : nullptr);
}

} // namespace OV2
