#pragma once

#include "UpgraderExport.h"

// An empty class that the library exports for the host side; it has no
// members and no behaviour.
class UPGRADER_EXPORT Upgrader
{
public:
    Upgrader();
    ~Upgrader();
    Upgrader& operator=(const Upgrader& other);
};
