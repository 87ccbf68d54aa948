#pragma once

// Table-driven checks of the signal hubs: the meta-object's signals against a
// table written from the design, and forwarders that must emit exactly one
// signal with their own arguments.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

class QSignalSpy;

// Signals that pass a network record's text pointer on (to direct receivers
// only); the tests record such pointers.
Q_DECLARE_METATYPE(const char*)

namespace hubtest {

// One signal: its name and its parameters as "type name, type name" (a
// parameter without a name is its type alone).
struct SignalEntry
{
    const char* name;
    const char* params;
};

// A method of the hub and the one signal it must emit, both as signatures
// "name(type,type)".
struct ForwardEntry
{
    const char* method;
    const char* signal;
};

// A value of a signal argument type, different for each seed and from the
// type's default value. Invalid for a type the tests do not know.
QVariant sampleValue(const QByteArray& typeName, int seed);
// Whether two values of the type are equal (records by their fields).
bool sameValue(const QByteArray& typeName, const QVariant& left, const QVariant& right);

// Every signal of the object's own class, in meta-object order.
QList<QMetaMethod> ownSignals(const QMetaObject& metaObject);

// Expects the class's signals to be exactly the table's, in its order, with
// its argument types and names.
void expectSignalsInOrder(const QMetaObject& metaObject, const SignalEntry* table, std::size_t count);

// Watches every signal of an object (except those with reference
// arguments, which no spy can record).
class AllSignalsSpy
{
public:
    explicit AllSignalsSpy(QObject* object);
    ~AllSignalsSpy();

    void clear();
    int totalCount() const;
    // The recorded emissions of one signal (by normalized signature); null
    // when that signal is not watched.
    QSignalSpy* spy(const QByteArray& signature) const;
    int watchedCount() const { return static_cast<int>(m_spies.size()); }

private:
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Calls each table method on the object with sample arguments and expects
// the one table signal, emitted once, with those arguments, and nothing else.
void expectForwarders(QObject* object, const ForwardEntry* table, std::size_t count);

} // namespace hubtest
