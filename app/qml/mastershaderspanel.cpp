/*
 * Hosts the master shaders document and gives its root the C++ objects it works on. The hand-over
 * needs a built root, so it runs from the constructor or, for a document built later, from the
 * base's first-show hook. The list and the manager are held by guarded pointers: one deleted
 * before that show reaches the document as null.
 */
#include "app/qml/mastershaderspanel.h"

#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "app/Sources/ov_shaderISF/shaderslibrarydialog.h"
#include "app/sequences/sequencemanager.h"

#include <QQmlEngine>

static void initMasterShadersResources()
{
    Q_INIT_RESOURCE(mastershaderspanel);
}

namespace OV2 {

namespace {
// Runs before the base constructor, which may load the document at once and needs both resource
// sets registered by then.
QString masterShadersSource()
{
    initMasterShadersResources();
    initShaderQmlResources();
    return QString::fromLatin1(MasterShadersPanel::source);
}

// The document's declared property name gets object, which QML must never
// delete.
void handToDocument(QmlWidget& widget, const char* name, QObject* object)
{
    // A null object has no ownership to set, but its property is still written below.
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    detail::setBackendProperty(widget, QString::fromLatin1(name), QVariant::fromValue(object));
}
} // namespace

MasterShadersPanel::MasterShadersPanel(PostshaderListBackend* list, SequenceManager* sequences, QWidget* parent,
                                       Load load)
    : QmlWidget(masterShadersSource(), parent, [](QmlWidget*) {}, load)
    , m_list(list)
    , m_sequences(sequences)
{
    setObjectName(QStringLiteral("masterShadersPanel"));
    // As wide as the dock it shares with the sources panel.
    setMinimumSize(240, 160);
    // With Load::Now the base builds the document before m_list and m_sequences are set and
    // without calling documentLoadedAtShow, so the objects are handed over here.
    if (isLoaded())
        handObjectsToDocument();
}

void MasterShadersPanel::documentLoadedAtShow()
{
    handObjectsToDocument();
}

void MasterShadersPanel::handObjectsToDocument()
{
    handToDocument(*this, "list", m_list.data());
    handToDocument(*this, "sequences", m_sequences.data());
    handToDocument(*this, "panel", this);
}

MasterShadersPanel::~MasterShadersPanel() = default;

void MasterShadersPanel::clipMasterShaders(bool clipped)
{
    if (m_sequences)
        m_sequences->clipMasterShaders(clipped);
}

} // namespace OV2
