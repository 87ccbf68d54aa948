#pragma once

#include <QString>

// The mark that an update program is at work on an installation: an
// exclusive lock on the installation's root folder (flock). The kernel drops
// it when the holder ends, however it ends (kill -9 included), so a lock
// that can be taken means that no update program is at work there, and
// whatever an update left half done is the next start's to finish.
class UpdateLock
{
public:
    explicit UpdateLock(QString root);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    // Takes the lock; with `wait`, waits while another program holds it.
    // False when the folder cannot be opened or (without `wait`) another
    // program holds the lock.
    bool take(bool wait);

private:
    QString m_root;
    int m_fd = -1;
};
