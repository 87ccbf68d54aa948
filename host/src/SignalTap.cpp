/*
 * Logs the signals an object emits without knowing its class at compile time. The constructor
 * walks the source's meta-object and connects each signal it finds to a made-up slot number;
 * qt_metacall turns that number back into the signal's position in m_signals, and formatLine
 * renders name and arguments for the sink.
 */
#include "SignalTap.h"

#include <QByteArray>
#include <QMetaType>

namespace host {

SignalTap::SignalTap(QObject* source, const QString& prefix, OutputSink& sink)
    : m_prefix(prefix), m_sink(sink)
{
    const QMetaObject* meta = source->metaObject();
    // Starts past QObject's own methods, so destroyed and objectNameChanged are not tapped.
    const int firstOwnMethod = QObject::staticMetaObject.methodCount();
    for (int index = firstOwnMethod; index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        if (method.methodType() != QMetaMethod::Signal) {
            continue;
        }
        // Slot numbers follow the size of m_signals, which grows only after a successful
        // connection, so a failed one leaves no gap. The direct connection runs the tap on the
        // emitting thread, while the argument pointers are still valid.
        const int slot = firstOwnMethod + m_signals.size();
        if (QMetaObject::connect(source, index, this, slot, Qt::DirectConnection)) {
            m_signals.append(method);
        }
    }
}

SignalTap::~SignalTap() = default;

int SignalTap::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    // The base class takes off its own method count, leaving the position in m_signals: the third
    // connected signal arrives here as 2. A negative id means that QObject has handled the call.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < m_signals.size()) {
        m_sink.writeLine(formatLine(m_prefix, m_signals.at(id), arguments));
    }
    return -1;
}

// The type id decides the cast, so each case must match the exact type behind the pointer. A null
// value or a type without a case yields the type name in angle brackets.
QString SignalTap::formatArgument(const QMetaMethod& method, int index, const void* value)
{
    const int type = method.parameterType(index);
    const QByteArray typeName = method.parameterTypes().value(index);
    if (!value) {
        return QStringLiteral("<%1>").arg(QString::fromLatin1(typeName));
    }
    switch (type) {
    case QMetaType::Bool:
        return *static_cast<const bool*>(value) ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
        return QString::number(*static_cast<const int*>(value));
    case QMetaType::UInt:
        return QString::number(*static_cast<const uint*>(value));
    case QMetaType::Long:
        return QString::number(*static_cast<const long*>(value));
    case QMetaType::ULong:
        return QString::number(*static_cast<const ulong*>(value));
    case QMetaType::LongLong:
        return QString::number(*static_cast<const qlonglong*>(value));
    case QMetaType::ULongLong:
        return QString::number(*static_cast<const qulonglong*>(value));
    case QMetaType::Short:
        return QString::number(*static_cast<const short*>(value));
    case QMetaType::UShort:
        return QString::number(*static_cast<const ushort*>(value));
    case QMetaType::Double:
        return QString::number(*static_cast<const double*>(value));
    case QMetaType::Float:
        return QString::number(static_cast<double>(*static_cast<const float*>(value)));
    case QMetaType::QString:
        return quoted(*static_cast<const QString*>(value));
    case QMetaType::QByteArray:
        // Only the size is shown, never the content.
        return QStringLiteral("<%1 bytes>").arg(static_cast<const QByteArray*>(value)->size());
    default:
        break;
    }
    // Enumerations and integer type names that are not registered as such.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(typeName));
}

QString SignalTap::formatLine(const QString& prefix, const QMetaMethod& method, void** arguments)
{
    QString line = prefix;
    line.append(QLatin1Char(' '));
    line.append(QString::fromLatin1(method.name()));
    line.append(QLatin1Char('('));
    for (int i = 0; i < method.parameterCount(); ++i) {
        if (i > 0) {
            line.append(QLatin1String(", "));
        }
        // Slot 0 of the array is for the return value, so parameter i is at i + 1.
        line.append(formatArgument(method, i, arguments ? arguments[i + 1] : nullptr));
    }
    line.append(QLatin1Char(')'));
    return line;
}

} // namespace host
