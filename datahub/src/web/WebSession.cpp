/*
 * Keeps the login's user id and token in one process-wide record behind a mutex. setLogin()
 * replaces both under a single lock; clear() goes through it and must not lock the mutex itself.
 */
#include "WebSession.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Session
{
    QMutex mutex;
    qint64 userId = 0;
    QString token;
};

Session& session()
{
    static Session instance;
    return instance;
}

} // namespace

void WebSession::setLogin(qint64 userId, const QString& token)
{
    Session& s = session();
    QMutexLocker locker(&s.mutex);
    s.userId = userId;
    s.token = token;
}

void WebSession::clear()
{
    setLogin(0, QString());
}

qint64 WebSession::userId()
{
    Session& s = session();
    QMutexLocker locker(&s.mutex);
    return s.userId;
}

QString WebSession::token()
{
    Session& s = session();
    QMutexLocker locker(&s.mutex);
    return s.token;
}
