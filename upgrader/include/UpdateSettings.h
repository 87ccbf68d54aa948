#pragma once

#include "UpgraderExport.h"

#include <QString>

// Where the updater fetches files from, where it stages them and what it
// starts. The values are read from the INI file "update.ini" in the
// application's folder the first time they are used (group "update"; keys
// listed at loadFile) and can be replaced at any time; a run takes the
// values in force when it reaches them. Safe to use from any thread.
class UPGRADER_EXPORT UpdateSettings
{
public:
    struct Values
    {
        // The static file server that holds every version's files (scheme,
        // host and optional port, no trailing "/").
        QString staticFileServer;
        // The folder for the file lists and installation packages.
        QString downloadFolder;
        // The service's official web site, opened from the progress dialog.
        QString officialSite;
        // The update program; empty: "LumoUpdate" in the client's root.
        QString updateProgram;
        // The client program's file name inside the bin folder ("Lumo", as
        // the installer names it), handed to the update program so that it
        // can restart the client.
        QString clientExecutable;
    };

    static Values defaults();
    static Values current();
    static void apply(const Values& values);
    static void resetToDefaults();

    // Reads the keys present in an INI file over the current values: group
    // "update", keys "staticFileServer", "downloadFolder", "officialSite",
    // "updateProgram", "clientExecutable". False when the file does not exist.
    static bool loadFile(const QString& path);
};
