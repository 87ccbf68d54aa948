#pragma once

#include <QString>
#include <QStringList>

// What a pass of the installer is about to do in its folder, written there
// line by line before it does it ("install.journal"), so that a pass that
// is stopped, fails or is killed can be taken back exactly: the files it
// wrote go, the folders it made go once empty, and every file it replaced
// (the user's own, or an earlier installation's) comes back as it was,
// content and mode, because it was only moved aside beside itself. A
// journal found at the next start of the installer or the uninstaller
// (Recover) is a killed pass: one that had completed is finished, any other
// taken back.
//
// UTF-8 text: a first line that marks it, then one line per step, each
// written with one write(2) before the step is done (a kill -9 loses none):
//   made <absolute folder>   a folder made for the installation folder
//                            (the folder itself included)
//   dir <path>               a folder about to be made
//   data <path>              a run-time folder about to be made
//   keep <tag> <path>        the file at <path> is about to be moved aside
//                            to ".<name>.kept-<tag>" beside it
//   part <path>              a temporary file about to be written
//   file <path>              a file about to be put in place
//   commit                   the pass is complete
// Paths are relative to the installation folder; a backslash and a line
// feed in a name are written "\\" and "\n".
class InstallJournal
{
public:
    static QString FileName();

    InstallJournal() = default;
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Starts the journal of a pass into `folder`, which exists, with the
    // folders that were made for it (absolute, outermost first). False when
    // it cannot be written: the pass must not write anything.
    bool Begin(const QString& folder, const QStringList& madeForFolder);
    bool IsOpen() const { return m_fd >= 0; }

    // Each records a step before it is done; false when the line could not
    // be written (the step must then not be done).
    bool MakingFolder(const QString& path);
    bool MakingRunTimeFolder(const QString& path);
    bool WritingPart(const QString& path);
    bool Placing(const QString& path);
    // Moves the file (or link) at `path` aside, beside itself, recording
    // it first. False when it cannot be moved: the pass must not replace it.
    bool KeepAside(const QString& path);

    // The pass is complete: the files moved aside are dropped and the
    // journal goes. False when "commit" could not be written (nothing is
    // dropped then).
    bool Commit();
    // The pass did not complete: everything recorded is taken back (see
    // the class comment) and the journal goes, unless something could not
    // be taken back (it stays for the next start to try again).
    void TakeBack();
    // After a failure whose written files stay: the files moved aside are
    // put back and the temporary files removed; the journal goes. Returns
    // the paths put back (no longer the installation's) and, in
    // `partsLeft`, the temporary files that could not be removed (emptied,
    // to be listed for the uninstaller).
    QStringList PutBack(QStringList* partsLeft);

    enum class Recovery
    {
        None,     // no journal: nothing was interrupted
        Finished, // a complete pass, killed while it tidied up
        TakenBack // an incomplete pass, taken back
    };
    // Handles a journal that a killed pass left in `folder`.
    static Recovery Recover(const QString& folder);

    // The name beside `path` that KeepAside moves it to.
    static QString KeptName(const QString& path, const QString& tag);

private:
    struct Step
    {
        QString kind;
        QString path;
        QString tag;
    };

    bool Record(const QString& kind, const QString& path, const QString& tag = QString());
    void Close();
    static QList<Step> Read(const QString& folder, bool* ours, bool* committed);
    static bool TakeBackSteps(const QString& folder, const QList<Step>& steps);
    static void DropKept(const QString& folder, const QList<Step>& steps);

    QString m_folder;
    int m_fd = -1;
    QList<Step> m_steps;
};
