#pragma once

#include "StagedList.h"

#include <QString>
#include <QStringList>

#include <optional>

class UpdateLog;

// Moves a staged tree into the bin folder, all or nothing.
// (The journal, "journal.txt" and once committed "journal.done" in the
// backup folder, starts with a line of its own: a file of that name without
// it is the user's and is never played back, nor written over.)
//
// Every staged file replaces the file of the same relative path in the bin
// folder by rename; the file it replaces is first renamed into the backup
// folder, so the old files are kept until every new one is in place. Before
// each file its relative path is appended to a journal in the backup folder.
// When a move fails, the journal is played backwards: new files go back to
// the staging folder and the kept files back into the bin folder, leaving
// both folders as they were. A journal found at the start (a run that was
// cut off) is played back the same way first. Files of the bin folder that
// are not staged (logs, settings) are never touched, and neither is what
// the backup folder held before (a folder of that name may be the user's).
//
// The three folders must lie on one file system (they are siblings in the
// client's root), so that every move is one rename.
class StagedMove
{
public:
    StagedMove(QString bin, QString staging, QString backup, const UpdateLog& log);

    // The files the staging folder must hold, as the update manager checked
    // them: with it, run() moves nothing unless the staged files are exactly
    // these (names, sizes and digests).
    void expect(StagedList list);
    // The last run gave up because the staged files were not the listed
    // ones: nothing was moved.
    bool stagedSetMismatched() const { return m_mismatched; }

    // Lets a test cut a run off at a known point: after `files` files are
    // in place the program stops itself (SIGSTOP), to be killed. 0: never.
    void stopAfter(int files) { m_stopAfter = files; }

    // True when every staged file is in place; the staging and backup folders
    // are then removed. False when nothing was changed (or all was put back).
    bool run();

    // Plays back the journal of a run that was cut off; true when there was
    // none or all was put back.
    bool recover();

    // A run was cut off: a journal of ours is in the backup folder (of a
    // run that committed, or not).
    bool cutOff() const;
    // A run was cut off after every new file was in place.
    bool committed() const;

    QString journalPath() const;
    // The journal of a run that committed, until its old files are removed.
    QString doneJournalPath() const;

    // The staged files, relative paths in sorted order (the manager's list
    // in it left out); false when the staging folder holds a link or cannot
    // be read.
    bool stagedFiles(QStringList* files) const;

private:
    bool moveOne(const QString& relative);
    bool rollBack();
    // Removes what a run put into the backup folder once its kept files
    // (the journal's `entries`) are gone or back in place.
    void removeOwnBackup(const QStringList& entries) const;
    // Removes the kept old files of a committed run, then removeOwnBackup.
    void dropKeptFiles(const QStringList& entries) const;

    QString m_bin;
    QString m_staging;
    QString m_backup;
    const UpdateLog& m_log;
    std::optional<StagedList> m_expected;
    bool m_mismatched = false;
    int m_stopAfter = 0;
};
