#include "testsupport/qt/TimerWatch.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <typeinfo>

// Qt's object hooks (exported by QtCore for debugging tools): slot 3 is
// called from every QObject constructor, slot 4 from every destructor.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace testsupport {

namespace {

constexpr int kHookDataSize = 1;
constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;

using ObjectHook = void (*)(QObject*);

std::atomic<TimerWatch*> g_watch{nullptr};

// The watch reads objects of every library, the web engine's included, whose
// classes are built without run-time type information: their virtual tables
// have no type, and the undefined-behaviour sanitizer's dynamic type check
// then takes a call on a live QObject for a call on a wrong pointer. The
// functions that call into a watched object skip that one check; the objects
// are alive, since the watch forgets each in its destructor.
#if defined(__clang__) || defined(__GNUC__)
#define KORA_CALLS_UNTYPED_OBJECTS __attribute__((no_sanitize("vptr")))
#else
#define KORA_CALLS_UNTYPED_OBJECTS
#endif

void callPrevious(quintptr hook, QObject* object)
{
    if (hook != 0) {
        reinterpret_cast<ObjectHook>(hook)(object);
    }
}

} // namespace

TimerWatch::TimerWatch() : m_thread(std::this_thread::get_id())
{
    // Older or newer hook tables without the two slots cannot be used.
    if (qtHookData[kHookDataSize] <= static_cast<quintptr>(kRemoveObjectHook)) {
        std::abort();
    }
    TimerWatch* none = nullptr;
    if (!g_watch.compare_exchange_strong(none, this)) {
        std::abort(); // one watch at a time
    }
    m_previousAdd = qtHookData[kAddObjectHook];
    m_previousRemove = qtHookData[kRemoveObjectHook];
    qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&TimerWatch::added);
    qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&TimerWatch::removed);
}

TimerWatch::~TimerWatch()
{
    qtHookData[kAddObjectHook] = m_previousAdd;
    qtHookData[kRemoveObjectHook] = m_previousRemove;
    g_watch = nullptr;
}

void TimerWatch::added(QObject* object)
{
    TimerWatch* watch = g_watch.load();
    if (!watch) {
        return;
    }
    // std::this_thread rather than QThread::currentThread(): on a thread Qt
    // did not start, the latter makes a QObject, which would come back here.
    if (std::this_thread::get_id() == watch->m_thread) {
        std::lock_guard<std::mutex> lock(watch->m_mutex);
        watch->m_objects.insert(object);
    }
    callPrevious(watch->m_previousAdd, object);
}

void TimerWatch::removed(QObject* object)
{
    TimerWatch* watch = g_watch.load();
    if (!watch) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(watch->m_mutex);
        watch->m_objects.erase(object);
    }
    callPrevious(watch->m_previousRemove, object);
}

QList<QObject*> TimerWatch::objects() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<QObject*> objects;
    objects.reserve(static_cast<int>(m_objects.size()));
    for (QObject* object : m_objects) {
        objects.append(object);
    }
    return objects;
}

KORA_CALLS_UNTYPED_OBJECTS QList<QObject*> TimerWatch::objectsOf(const QMetaObject& meta) const
{
    QList<QObject*> found;
    for (QObject* object : objects()) {
        if (object->metaObject()->inherits(&meta)) {
            found.append(object);
        }
    }
    return found;
}

QList<RunningTimer> TimerWatch::running() const
{
    QList<RunningTimer> timers;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        return timers;
    }
    // The dispatcher only compares the pointer, and lists only timers of its
    // own thread: objects that moved to another thread list nothing.
    for (QObject* object : objects()) {
        for (const QAbstractEventDispatcher::TimerInfo& info :
             dispatcher->registeredTimers(object)) {
            timers.append(RunningTimer{describe(object), info.interval, object});
        }
    }
    return timers;
}

namespace {

// The class's name: the meta-object's, or for a class without its own
// meta-object (Qt's and the web engine's internal helpers) the C++ name.
KORA_CALLS_UNTYPED_OBJECTS QString className(const QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    if (meta != &QObject::staticMetaObject) {
        return QString::fromLatin1(meta->className());
    }
    // typeid(*object) would crash on a class built without run-time type
    // information (the web engine): its virtual table's type slot (the
    // Itanium C++ ABI places it just before the table) is then empty.
    const auto* const* table = *reinterpret_cast<const std::type_info* const* const*>(object);
    const std::type_info* type = table[-1];
    if (!type) {
        // Then the library that holds the class's code names it.
        Dl_info where{};
        if (dladdr(table, &where) != 0 && where.dli_fname) {
            return QStringLiteral("QObject[%1]")
                .arg(QFileInfo(QString::fromLocal8Bit(where.dli_fname)).fileName());
        }
        return QString::fromLatin1(meta->className());
    }
    const char* mangled = type->name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

} // namespace

KORA_CALLS_UNTYPED_OBJECTS QString TimerWatch::describe(const QObject* object)
{
    QStringList chain;
    for (const QObject* o = object; o; o = o->parent()) {
        chain.append(QStringLiteral("%1(%2)").arg(className(o), o->objectName()));
    }
    return chain.join(QStringLiteral(" in "));
}

QString TimerWatch::report() const
{
    QStringList lines;
    for (const RunningTimer& timer : running()) {
        lines.append(QStringLiteral("%1 every %2 ms").arg(timer.owner).arg(timer.intervalMs));
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

} // namespace testsupport
