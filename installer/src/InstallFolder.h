#pragma once

#include <QString>

// Whether the installer may put an installation into a folder. Installing
// and removing touch only what the installation made, so the system's
// folders, the home folder (and the folders above it) are refused, and a
// folder that already holds files of the user's is used only when the user
// agrees.
namespace InstallFolder {

enum class Verdict
{
    Refused,    // the root, a system folder, the home folder or above it
    NotAFolder, // a file (or something else) of that name is there
    Fresh,      // missing or empty
    Earlier,    // holds an earlier installation (its manifest)
    Occupied,   // holds files, but no earlier installation: ask the user
};

// `home` is the user's home folder (QDir::homePath() in the program).
Verdict Judge(const QString& folder, const QString& home);

// Whether `folder` is the root, a folder of the system or the home folder
// or one above it, with links and "." / ".." resolved as far as the folder
// exists.
bool IsProtected(const QString& folder, const QString& home);

// The folder a refusal of `refused` proposes instead: its sub-folder "Lumo"
// when that lies below the home folder and would be accepted, else "Lumo"
// in the user's data folder `dataFolder` when that would be accepted; empty
// when neither would.
QString ProposedFolder(const QString& refused, const QString& home, const QString& dataFolder);

// What the window says. A refusal proposes ProposedFolder (with the home
// folder and the user's data folder of the session), or none.
QString RefusedText(const QString& folder);
QString NotAFolderText(const QString& folder);
QString OccupiedQuestion(const QString& folder);

} // namespace InstallFolder
