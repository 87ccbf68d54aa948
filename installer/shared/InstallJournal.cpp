/*
 * Keeps a log of the changes an installation makes in its folder, and uses it to undo or to finish
 * them. Begin creates the log, and the step methods append a line through Record before the change
 * happens; KeepAside also does its rename itself. Steps written are mirrored in m_steps for
 * Commit, TakeBack and PutBack, while Recover rebuilds such a list from the disk through Read and
 * hands it to the same static helpers. The commit line decides the direction: once it is written
 * the originals set aside are deleted, before that they are renamed back.
 */
#include "InstallJournal.h"

#include "ZipEntryName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kJournalHeader[] = "# Lumo installation journal 1";

QByteArray lineEscaped(const QString& path)
{
    QByteArray bytes = path.toUtf8();
    // Backslashes must be doubled first; done second, this would also double the backslash that
    // the line feed's "\n" brings in. Escaping keeps each step on one line, which Read relies on
    // when it splits at line feeds.
    bytes.replace('\\', "\\\\");
    bytes.replace('\n', "\\n");
    return bytes;
}

QString lineUnescaped(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        // The character after a backslash is consumed together with it, so an escaped backslash
        // followed by a plain "n" does not turn into a line feed. A lone backslash at the very end
        // is kept as it is.
        if (bytes.at(i) == '\\' && i + 1 < bytes.size()) {
            ++i;
            out += bytes.at(i) == 'n' ? '\n' : bytes.at(i);
        } else {
            out += bytes.at(i);
        }
    }
    return QString::fromUtf8(out.constData(), out.size());
}

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

bool onDisk(const QString& path)
{
    struct stat st
    {
    };
    // lstat looks at the entry itself, so a link whose target is missing still counts as present
    // and can be renamed back.
    return ::lstat(encodedPath(path).constData(), &st) == 0;
}

// The absolute path of `relative` below `folder`, when it stays below it
// and no folder on its way is a link; empty otherwise (a journal is read
// from the disk, and is trusted no further than the manifest).
QString pathBelow(const QString& folder, const QString& relative)
{
    QStringList parts;
    if (!DuiLib::detail::splitEntryName(relative, &parts)) {
        return {};
    }
    QString path = folder;
    for (int i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        // Only the folders on the way are checked: for "bin/Lumo" that is "bin", not "Lumo", since
        // the last part may itself be a link that is to be moved or removed. A folder that does
        // not exist yet passes.
        if (i + 1 < parts.size()) {
            struct stat st
            {
            };
            if (::lstat(encodedPath(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                return {};
            }
        }
    }
    return path;
}

bool removeFileAt(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(encodedPath(path).constData(), &st) != 0) {
        // A file that is already gone counts as removed, because a step is recorded before it is
        // done and may never have happened.
        return errno == ENOENT;
    }
    if (S_ISDIR(st.st_mode)) {
        return true; // a folder of the user's where a file was to go
    }
    return ::unlink(encodedPath(path).constData()) == 0 || errno == ENOENT;
}

// A temporary file goes; where its folder cannot be written it is emptied
// at least. False when it stays.
bool removePartAt(const QString& path)
{
    if (removeFileAt(path)) {
        return true;
    }
    ::truncate(encodedPath(path).constData(), 0);
    return false;
}

// Removes a folder once empty; one that holds the user's files stays.
bool removeFolderAt(const QString& path)
{
    // These errors count as success: the folder is already gone, still holds something, or is not
    // a folder at all. Other errors, such as a missing permission, give false, and TakeBackSteps
    // then keeps the journal.
    return ::rmdir(encodedPath(path).constData()) == 0 || errno == ENOENT || errno == ENOTEMPTY ||
           errno == EEXIST || errno == ENOTDIR;
}

} // namespace

QString InstallJournal::FileName()
{
    return QStringLiteral("install.journal");
}

QString InstallJournal::KeptName(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    // The name stays in the same folder, so moving a file there is a plain rename within that
    // folder: "bin/Lumo" with tag "1a2b3c4d" gives "bin/.Lumo.kept-1a2b3c4d".
    const QString name = QLatin1Char('.') + info.fileName() + QStringLiteral(".kept-") + tag;
    const QString folder = info.path();
    // QFileInfo gives "." as the folder of a bare name; leaving it out keeps the result in the
    // same form as the recorded paths.
    return folder == QLatin1String(".") ? name : folder + QLatin1Char('/') + name;
}

InstallJournal::~InstallJournal()
{
    // Only the descriptor is released. Without Commit, TakeBack or PutBack the journal stays on
    // disk, where Recover finds it.
    Close();
}

void InstallJournal::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // With -1 a second Close does nothing and Record refuses further steps. m_folder and
        // m_steps are kept, as Commit, TakeBack and PutBack close first and use them afterwards.
        m_fd = -1;
    }
}

bool InstallJournal::Begin(const QString& folder, const QStringList& madeForFolder)
{
    Close();
    m_steps.clear();
    m_folder = QDir::cleanPath(folder);
    // A file of that name that is no journal (Recover left it) is not
    // written over.
    m_fd = ::open(encodedPath(m_folder + QLatin1Char('/') + FileName()).constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        // An empty folder makes a later TakeBack do nothing, so a file that already had the
        // journal's name is left alone.
        m_folder.clear();
        return false;
    }
    const QByteArray header = QByteArray(kJournalHeader) + '\n';
    if (::write(m_fd, header.constData(), static_cast<size_t>(header.size())) != header.size()) {
        Close();
        return false;
    }
    // The order matters: recorded outermost first, these folders are removed innermost first when
    // the steps are walked backwards.
    for (const QString& made : madeForFolder) {
        if (!Record(QStringLiteral("made"), made)) {
            return false;
        }
    }
    return true;
}

bool InstallJournal::Record(const QString& kind, const QString& path, const QString& tag)
{
    if (m_fd < 0) {
        return false;
    }
    QByteArray line = kind.toUtf8() + ' ';
    if (!tag.isEmpty()) {
        line += tag.toUtf8() + ' ';
    }
    line += lineEscaped(path) + '\n';
    // One write per step: a process killed after it has the whole line on
    // record, one killed before has none of it.
    if (::write(m_fd, line.constData(), static_cast<size_t>(line.size())) != line.size()) {
        return false;
    }
    // Added only after the whole line was written, so the list in memory never holds a step that
    // Record reported as failed.
    m_steps.append({kind, path, tag});
    return true;
}

bool InstallJournal::MakingFolder(const QString& path)
{
    return Record(QStringLiteral("dir"), path);
}

bool InstallJournal::MakingRunTimeFolder(const QString& path)
{
    return Record(QStringLiteral("data"), path);
}

bool InstallJournal::WritingPart(const QString& path)
{
    return Record(QStringLiteral("part"), path);
}

bool InstallJournal::Placing(const QString& path)
{
    return Record(QStringLiteral("file"), path);
}

bool InstallJournal::KeepAside(const QString& path)
{
    // Setting that bit makes the number at least 0x10000000, so the tag always has eight
    // hexadecimal digits. The random part keeps names from different passes apart.
    const QString tag = QString::number(QRandomGenerator::global()->generate() | 0x10000000u, 16);
    const QString from = pathBelow(m_folder, path);
    // If the rename below fails after the step was recorded, undoing it is harmless: no file with
    // the kept name exists, and the step is skipped.
    if (from.isEmpty() || !Record(QStringLiteral("keep"), path, tag)) {
        return false;
    }
    // A rename keeps the file itself: its bytes, its mode, its times.
    return ::rename(encodedPath(from).constData(),
                    encodedPath(m_folder + QLatin1Char('/') + KeptName(path, tag)).constData()) ==
           0;
}

bool InstallJournal::Commit()
{
    // This line is the turning point: a pass killed before it is taken back, one killed after it
    // is finished by Recover. The "-" fills the place of the path, as Read skips a line without a
    // space.
    if (!Record(QStringLiteral("commit"), QStringLiteral("-"))) {
        return false;
    }
    Close();
    // The kept files go before the journal does. If the process dies in between, the journal still
    // names them and Recover can delete the rest.
    DropKept(m_folder, m_steps);
    ::unlink(encodedPath(m_folder + QLatin1Char('/') + FileName()).constData());
    return true;
}

void InstallJournal::TakeBack()
{
    Close();
    if (!m_folder.isEmpty()) {
        TakeBackSteps(m_folder, m_steps);
    }
}

QStringList InstallJournal::PutBack(QStringList* partsLeft)
{
    Close();
    QStringList putBack;
    // Unlike TakeBackSteps, this leaves "file", "dir" and "data" steps alone, so new files stay
    // unless an original is renamed over them. `partsLeft` must not be null, since it is written
    // to when a temporary file cannot be removed.
    for (auto it = m_steps.crbegin(); it != m_steps.crend(); ++it) {
        const QString path = pathBelow(m_folder, it->path);
        if (path.isEmpty()) {
            continue;
        }
        if (it->kind == QLatin1String("keep")) {
            const QString kept = m_folder + QLatin1Char('/') + KeptName(it->path, it->tag);
            if (onDisk(kept) &&
                ::rename(encodedPath(kept).constData(), encodedPath(path).constData()) == 0) {
                putBack << it->path;
            }
        } else if (it->kind == QLatin1String("part") && !removePartAt(path)) {
            *partsLeft << it->path;
        }
    }
    ::unlink(encodedPath(m_folder + QLatin1Char('/') + FileName()).constData());
    return putBack;
}

QList<InstallJournal::Step> InstallJournal::Read(const QString& folder, bool* ours, bool* committed)
{
    *ours = false;
    *committed = false;
    QList<Step> steps;
    QFile file(folder + QLatin1Char('/') + FileName());
    constexpr qint64 kMaxSize = 16 * 1024 * 1024;
    // A link, an unreadable file or one above 16 MiB is treated like a file that is not a journal:
    // `ours` stays false and nothing is touched.
    if (QFileInfo(file.fileName()).isSymLink() || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxSize) {
        return steps;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kJournalHeader) {
        return steps; // a file of the user's under that name
    }
    *ours = true;
    // A complete journal ends in a line feed, so the last element is empty. After a write cut
    // short it might be "file bin/Lu", which must not be taken for a real path.
    lines.removeLast(); // what follows the last line feed: a line cut short, or nothing
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        // Only the first space separates the kind from the rest, so paths may contain spaces. A
        // "keep" line is split once more for its tag.
        const int space = line.indexOf(' ');
        if (space <= 0) {
            continue;
        }
        Step step;
        step.kind = QString::fromUtf8(line.left(space));
        QByteArray rest = line.mid(space + 1);
        if (step.kind == QLatin1String("commit")) {
            *committed = true;
            continue;
        }
        if (step.kind == QLatin1String("keep")) {
            const int tagEnd = rest.indexOf(' ');
            if (tagEnd <= 0) {
                continue;
            }
            step.tag = QString::fromLatin1(rest.left(tagEnd));
            rest = rest.mid(tagEnd + 1);
        }
        step.path = lineUnescaped(rest);
        steps.append(step);
    }
    return steps;
}

bool InstallJournal::TakeBackSteps(const QString& folder, const QList<Step>& steps)
{
    bool complete = true;
    // Backwards: a file goes before the original it replaced comes back, a
    // folder's content before the folder.
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        const Step& step = *it;
        if (step.kind == QLatin1String("made")) {
            const QString path = QDir::cleanPath(step.path);
            // "made" paths are absolute and so bypass pathBelow; this check takes its place. Only
            // the installation folder or one of its parents passes: for /opt/apps/Lumo, /opt/apps
            // is accepted, while /opt/app is not, because of the added slash.
            if (path == step.path && QDir::isAbsolutePath(path) && path != QLatin1String("/") &&
                (folder == path || folder.startsWith(path + QLatin1Char('/')))) {
                // The removal comes first in the expression, so it is attempted even when an
                // earlier step has failed; the same holds for the steps below.
                complete = removeFolderAt(path) && complete;
            }
            continue;
        }
        const QString path = pathBelow(folder, step.path);
        if (path.isEmpty()) {
            continue;
        }
        if (step.kind == QLatin1String("file")) {
            complete = removeFileAt(path) && complete;
        } else if (step.kind == QLatin1String("part")) {
            complete = removePartAt(path) && complete;
        } else if (step.kind == QLatin1String("keep")) {
            const QString kept = folder + QLatin1Char('/') + KeptName(step.path, step.tag);
            // A kept file that is not there means the rename never took place, so the original is
            // still at its own path and the step counts as undone.
            if (onDisk(kept) &&
                ::rename(encodedPath(kept).constData(), encodedPath(path).constData()) != 0) {
                complete = false;
            }
        } else if (step.kind == QLatin1String("dir") || step.kind == QLatin1String("data")) {
            complete = removeFolderAt(path) && complete;
        }
    }
    // The folder itself may be gone now (it was made for the pass).
    if (complete) {
        ::unlink(encodedPath(folder + QLatin1Char('/') + FileName()).constData());
        // In the first walk the journal itself still lay in the installation folder, so that
        // folder and its parents could not be empty. With the journal gone they are tried again,
        // innermost first.
        for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
            if (it->kind == QLatin1String("made") && QDir::cleanPath(it->path) == it->path) {
                removeFolderAt(it->path);
            }
        }
    } else {
        qWarning() << "the interrupted installation in" << folder
                   << "could not be taken back in full; its journal stays";
    }
    return complete;
}

void InstallJournal::DropKept(const QString& folder, const QList<Step>& steps)
{
    for (const Step& step : steps) {
        // The kept file lies in the same folder as the original, so checking the original's path
        // also covers the folders on the way to the kept one.
        if (step.kind == QLatin1String("keep") && !pathBelow(folder, step.path).isEmpty()) {
            removeFileAt(folder + QLatin1Char('/') + KeptName(step.path, step.tag));
        }
    }
}

InstallJournal::Recovery InstallJournal::Recover(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (!onDisk(clean + QLatin1Char('/') + FileName())) {
        return Recovery::None;
    }
    bool ours = false;
    bool committed = false;
    const QList<Step> steps = Read(clean, &ours, &committed);
    // The file is not removed here. Begin opens with O_EXCL, so it will fail for this folder as
    // long as the file exists.
    if (!ours) {
        return Recovery::None;
    }
    if (committed) {
        DropKept(clean, steps);
        ::unlink(encodedPath(clean + QLatin1Char('/') + FileName()).constData());
        qInfo() << "finished the installation in" << clean << "that was interrupted at its end";
        return Recovery::Finished;
    }
    TakeBackSteps(clean, steps);
    qInfo() << "took back the interrupted installation in" << clean;
    return Recovery::TakenBack;
}
