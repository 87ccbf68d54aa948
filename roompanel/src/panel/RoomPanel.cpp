/*
 * An empty panel object: assignment copies nothing and ShowTest does nothing.
 */
#include "RoomPanel.h"

RoomPanel::RoomPanel() = default;

RoomPanel::~RoomPanel() = default;

RoomPanel& RoomPanel::operator=(const RoomPanel&)
{
    return *this;
}

void RoomPanel::ShowTest() {}
