#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Collects what the plain cell callback of a grid reports.
struct CellRecorder
{
    QStringList paths;
    std::vector<void*> contexts;

    static void record(QString path, void* context)
    {
        auto* self = static_cast<CellRecorder*>(context);
        self->paths.append(path);
        self->contexts.push_back(context);
    }
};
