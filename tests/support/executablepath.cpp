// The one unit that carries the executable's path (support/testsupport.h
// declares it), so that the tests which start the program compile in batches
// with the others and the compiler cache keeps them across build folders. It
// includes no more than QString: it is rebuilt in every build folder.
#include <QtCore/QString>

namespace OV2::test {
QString orvaneExecutablePath();
}

QString OV2::test::orvaneExecutablePath()
{
    return QStringLiteral(ORVANE_EXECUTABLE_PATH);
}
