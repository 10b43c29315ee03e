/*
 * Words and logs the warning for a kind of source that cannot be used; the text can be built
 * without an object, so other media share it.
 */
#include "src/media/unavailablemedia.h"

#include <QtDebug>

namespace OV2 {

UnavailableMedia::UnavailableMedia(const QString& kind)
    : m_kind(kind)
{
}

UnavailableMedia::~UnavailableMedia()
{
    disconnect(this, nullptr, nullptr, nullptr);
    freeGL();
}

QString UnavailableMedia::unavailableMessage(const QString& kind, const QString& detail)
{
    QString text = kind + QStringLiteral(" sources are not available in this build; the source stays empty");
    // An empty detail adds no separator, so the message ends after its fixed part.
    if (!detail.isEmpty())
        text += QStringLiteral(" : ") + detail;
    return text;
}

void UnavailableMedia::report(const QString& detail) const
{
    qWarning().noquote() << unavailableMessage(m_kind, detail);
}

} // namespace OV2
