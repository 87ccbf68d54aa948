#pragma once

#include "RoomPanelExport.h"

// The library's marker class: it holds nothing. Hosts that load the library
// by name make one to check that it is there.
class ROOMPANEL_EXPORT RoomPanel
{
public:
    RoomPanel();
    ~RoomPanel();
    RoomPanel& operator=(const RoomPanel& other);

    void ShowTest();
};
