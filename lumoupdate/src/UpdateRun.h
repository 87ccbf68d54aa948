#pragma once

#include <QString>
#include <QStringList>

// One run of the update program, from its three arguments to the restarted
// client. Each step leaves a line in the update log.
namespace UpdateRun {

enum ExitCode
{
    Updated = 0,       // the new files are in place and the client was started
    Restored = 1,      // the move failed; the old files are back
    BadArguments = 2,  // nothing was done
    Refused = 3,       // the staged files were not the version's; none was moved
};

struct Arguments
{
    QString bin;     // the installed client's folder
    QString staging; // the complete new bin tree
    QString client;  // the client program, inside bin
};

// The three arguments, in this order: bin folder, staging folder, client
// program. Backslashes count as separators (the manager may hand over
// native paths of another system). False unless there are exactly three
// absolute paths, the client lies directly in the bin folder and the staging
// folder is a sibling of it.
bool parse(const QStringList& arguments, Arguments* parsed, QString* error);

// Where the log goes: "log/update.txt" in the bin folder, or in the current
// folder when the arguments name none.
QString logFile(const QStringList& arguments);

// Where the outcome of the latest run is left for the client to tell at
// its next start: "log/update.outcome" in the bin folder, one line
// "updated <version>", "refused <version>" or "restored <version>", or
// "finished <version>" for an update that the client finished at its start
// (finishInterrupted).
QString outcomeFile(const QString& bin);

// Waits for every running copy of the client to end, moves the staged files
// into place (backup folder: "backup" beside the bin folder) and starts the
// client again in its folder without arguments, whatever the move's outcome.
// The staged files are moved only when they are exactly those of the
// manager's list beside the staging folder (StagedList); without that list
// nothing is moved.
// While it runs, the program holds the installation's UpdateLock.
int run(const Arguments& arguments, const QString& logFile);

enum class Resumed
{
    Nothing,   // no update was cut off, or one is still at work
    Finished,  // the cut-off update is complete now
    TakenBack, // the old files are back (or were never replaced)
};

// What the client does first at its start, for the client program
// `client` of an installation: when an update program was cut off (killed
// while it waited for the client, or in the middle of its moves) and no
// other copy of the client runs, the staged set is applied all or none
// just as the update program would have applied it (what a cut-off move
// had replaced is first put back), and the outcome is left in
// outcomeFile() to be told. Files of the bin folder may have changed
// unless the result is Nothing: the caller then starts its program afresh.
Resumed finishInterrupted(const QString& client);

} // namespace UpdateRun
