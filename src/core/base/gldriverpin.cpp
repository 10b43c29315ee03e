/*
 * Opens the first swrast_dri.so that exists and loads, trying the folders of LIBGL_DRIVERS_PATH
 * before the two fixed ones.
 */
#include "src/core/base/gldriverpin.h"

#include <QFile>
#include <QStringList>

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace OV2 {

void pinGlDriverForLeakCheck()
{
#ifdef ORVANE_ADDRESS_SANITIZER
    QStringList folders = qEnvironmentVariable("LIBGL_DRIVERS_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu/dri") << QStringLiteral("/usr/lib/dri");
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/swrast_dri.so"));
        // RTLD_NODELETE keeps the library mapped even after its last handle is closed, so the
        // handle returned here need not be kept.
        if (QFile::exists(QString::fromLocal8Bit(path)) && ::dlopen(path.constData(), RTLD_LAZY | RTLD_NODELETE))
            return;
    }
#endif
}

} // namespace OV2
