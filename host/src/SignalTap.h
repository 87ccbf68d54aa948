#pragma once

// Prints every signal of one object as it is emitted, one line each:
//
//     <prefix> <signal name>(<argument>, <argument>, ...)
//
// Numbers and booleans print as such, texts quoted (see quoted()), byte
// arrays as their size, other types as <type name>: a pointer argument may
// point into a record that is valid only during the emission, and records
// are not printed field by field. The line is written at once, on the
// emitting thread (the hubs emit on the network and worker threads), so the
// order of the lines is the order of the emissions.
//
// The tap needs no moc: it receives the signals through qt_metacall, each
// signal under its own method index past QObject's.

#include "OutputSink.h"

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QVector>

namespace host {

class SignalTap : public QObject
{
public:
    // Connects to every signal that `source`'s class declares itself (not
    // those of QObject). The tap must not outlive the sink.
    SignalTap(QObject* source, const QString& prefix, OutputSink& sink);
    ~SignalTap() override;

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

    // The number of signals connected.
    int signalCount() const { return m_signals.size(); }

    // One argument as printed (exposed for tests).
    static QString formatArgument(const QMetaMethod& method, int index, const void* value);
    // The whole line for one emission (exposed for tests).
    static QString formatLine(const QString& prefix, const QMetaMethod& method, void** arguments);

private:
    QString m_prefix;
    OutputSink& m_sink;
    QVector<QMetaMethod> m_signals;
};

} // namespace host
