// Built with -fno-rtti (see CMakeLists.txt).

#include "UntypedTicker.h"

namespace testsupport {

namespace {

class UntypedTicker : public QObject
{
public:
    UntypedTicker(QObject* parent, const QString& name, int intervalMs) : QObject(parent)
    {
        setObjectName(name);
        startTimer(intervalMs);
    }
};

} // namespace

QObject* makeUntypedTicker(QObject* parent, const QString& name, int intervalMs)
{
    return new UntypedTicker(parent, name, intervalMs); // owned by parent
}

} // namespace testsupport
