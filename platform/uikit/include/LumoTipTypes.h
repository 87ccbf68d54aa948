#pragma once

// Where a hover tip appears beside the widget that owns it; the offset given
// with the tip moves it further.
enum EDIRECTION
{
    EDIRECTION_BOTTOM = 0, // below, left edges aligned
    EDIRECTION_TOP = 1,    // above, left edges aligned
    EDIRECTION_LEFT = 2,   // to the left, top edges aligned
    EDIRECTION_RIGHT = 3   // to the right, top edges aligned
};
