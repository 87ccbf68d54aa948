#pragma once

// An object whose class is built without run-time type information, as the
// web engine's helper objects are: its virtual table has no type. It runs a
// timer from its construction.

#include <QObject>
#include <QString>

namespace testsupport {

// A child of `parent` (which owns it) named `name`, with a timer of
// `intervalMs` running.
QObject* makeUntypedTicker(QObject* parent, const QString& name, int intervalMs);

} // namespace testsupport
