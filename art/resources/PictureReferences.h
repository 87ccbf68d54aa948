#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finds the picture names that sources refer to, and checks them against what
// the programs ship.
namespace picturerefs {

enum class Kind
{
    Resource,     // ":/Hall/but_min", "qrc:/GiftWeb/x"
    SkinFile,     // "skin/vedio/bg_mvideo.png", beside the programs
    InstallerSkin // "Button/sys/btn_close_normal.png", inside the installer's skin
};

struct Reference
{
    Kind kind;
    QString name; // without the ":/" or "skin/" lead
    QString where; // "file:line"
};

// Whether a resource name can be a picture (not a page, style sheet or
// archive).
bool isPictureName(const QString& name);

// The string literals of C++ source text (comments skipped, adjacent literals
// joined), each with the line it starts on.
QList<QPair<QString, int>> stringLiterals(const QString& source);

// The resource and skin file names inside one piece of text.
QList<Reference> referencesInText(const QString& text, const QString& where);

// Every reference of one source file (C++, .ui, style sheet, HTML, installer
// layout XML), chosen by its type.
QList<Reference> referencesInFile(const QString& path, const QString& displayName);

// Whether a name is provided by the given listing of shipped names: by exact
// name, by a "%1"-style placeholder, as a folder, or as a base that the code
// completes ("but_close" for "but_close_hot", "bg_mvideo" for
// "bg_mvideo.png", names ending in "_", "-" or "/").
bool isProvided(const QString& name, const QStringList& shipped);

} // namespace picturerefs
