// OSC datagrams through the manager's delivery: bound inputs of each kind
// and the catalogue get only what the decoder took, every value pushed is a
// finite number, and once the GUI thread's queue has run no address is left
// marked as being received. The catalogue is the real one, with entries of
// the families' shapes (captured names and numbers, a literal user name full
// of pattern characters): every handler gets a value in 0..1, as many
// captures as its pattern has, and no call is left waiting.

#include "src/ressource/oscboolressource.h"
#include "src/ressource/osccatalogue.h"
#include "src/ressource/oscfloatressource.h"
#include "src/ressource/oscmanager.h"
#include "src/ressource/osctoggleressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"

#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace {

struct Counting : OV2::OSCCatalogue
{
    int dispatched = 0;
    int handled = 0;
    Counting()
    {
        struct Entry
        {
            QString address;
            int captures;
        };
        const Entry entries[] = {{QStringLiteral("/sequences/([^/]+)/play"), 1},
                                 {QStringLiteral("/sequences/tabs/(\\d+)/rows/(\\d+)/columns/(\\d+)/play"), 3},
                                 {QStringLiteral("/a"), 0},
                                 {escapedName(QStringLiteral("/shaders/Glow (x2)+ [a-z]*/value")), 0}};
        for (const Entry& e : entries) {
            const int captures = e.captures;
            OV_FUZZ_CHECK(addTemplate(CommandTemplate(e.address, [this, captures](const QStringList& c, float v) {
                OV_FUZZ_CHECK(c.size() == captures);
                OV_FUZZ_CHECK(v >= 0.0f && v <= 1.0f);
                ++handled;
            })));
        }
    }
    bool dispatch(const OV2::OSCPacket::Message& message) override
    {
        OV_FUZZ_CHECK(message.address.startsWith(QLatin1Char('/')));
        ++dispatched;
        return OSCCatalogue::dispatch(message);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    static int argc = 1;
    static char name[] = "fuzz_oscdispatch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    OV2::OSCManager& osc = OV2::OSCManager::instance();
    static OV2::RessourceManager ressources;
    static int pushes = 0;
    static OV2::RessourceClient floats(OV2::RessourceClient::Float, [](const OV2::AnyValue& v) {
        OV_FUZZ_CHECK(std::isfinite(OV2::anyCast<float>(v)));
        ++pushes;
    });
    static OV2::RessourceClient bools(OV2::RessourceClient::Bool, [](const OV2::AnyValue&) { ++pushes; });
    static Counting* catalogue = [&] {
        auto owned = std::make_unique<Counting>();
        Counting* raw = owned.get();
        osc.setCatalogue(std::move(owned));
        struct Bound
        {
            OV2::OSCInput* input;
            const char* address;
            OV2::RessourceClient* client;
        };
        const Bound bound[] = {{new OV2::OSCFloatResource(), "/a", &floats},
                               {new OV2::OSCToggleResource(), "/b", &bools},
                               {new OV2::OSCBoolResource(), "/a", &bools}};
        int action = 1;
        for (const Bound& b : bound) {
            const OV2::RessourceID id = ressources.addRessource(b.input, true);
            ressources.setOSCBinding(id, OV2::binding::OSC(QString::fromLatin1(b.address)));
            osc.addActionInput(action++, b.input);
            ressources.connect(id, b.client, false);
        }
        return raw;
    }();

    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    int decoded = 0;
    OV2::OSCPacket::decode(datagram, [&](const OV2::OSCPacket::Message&) { ++decoded; });
    const int dispatchedBefore = catalogue->dispatched;
    osc.handleDatagram(datagram);
    OV_FUZZ_CHECK(catalogue->dispatched - dispatchedBefore <= decoded);
    QCoreApplication::processEvents();
    OV_FUZZ_CHECK(!osc.isReceiving(QStringLiteral("/a")) && !osc.isReceiving(QStringLiteral("/b")));
    OV_FUZZ_CHECK(catalogue->pendingClosures() == 0);
    return 0;
}
