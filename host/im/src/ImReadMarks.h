#pragma once

#include <QString>

// How far the user has read each group's chat, kept across log-ins: the
// stamp (the service's seconds) of the newest line of others that a group
// window has put before the user. A group's recent lines come back with
// every log-in; those up to the mark are not new again.
class ImReadMarks
{
public:
    // Kept in "imread.ini" in the application's configuration folder, or in
    // the file given.
    ImReadMarks();
    explicit ImReadMarks(QString file);

    qint64 groupMark(qint64 userId, qint64 groupId) const;
    // Moves the mark forward to `stamp`; an older stamp changes nothing.
    void markGroup(qint64 userId, qint64 groupId, qint64 stamp);

private:
    QString m_file;
};
