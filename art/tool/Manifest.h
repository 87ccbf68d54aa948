#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// One picture to render: its output name, size, template and parameters.
struct ArtItem
{
    QString name;                   // "/Hall/but_min" (resource) or "vedio/bg_mvideo.png" (file)
    QSize size;
    QString templatePath;           // the SVG template, resolved
    QMap<QString, QString> params;  // template defaults, then styles, then the line's own
    QString origin;                 // "manifest:line", for messages
    QString baseDir;                // the manifest's folder (its own glyphs/ live there)
};

// A manifest of pictures. The format, one statement a line ('#' starts a
// comment, values with spaces are written in double quotes):
//   include <file>                     another manifest, relative to this one
//   style <name> key=value ...         a named set of parameters
//   <name> <W>x<H> <template> [key=value | @style] ...
//   repeat <var> <from> <to> <statement>
// In a repeated statement "{expr}" and "{expr:02}" are replaced by the value
// of an arithmetic expression of <var> (plain or zero-padded to two digits).
// Templates are looked up beside the manifest, then in the art root's
// templates/ folder. A template may declare defaults in a comment
// "<!-- defaults: key=value ... -->".
struct Manifest
{
    QList<ArtItem> items;
    QStringList inputs; // every manifest file read
    QString error;      // empty when the manifest is sound
};

Manifest readManifest(const QString& path, const QString& artRoot);

// Splits a statement into words; double quotes group words with spaces.
QStringList splitWords(const QString& line);
