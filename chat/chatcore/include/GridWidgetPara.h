#pragma once

#include <QString>

// Called with the picture path of the pressed cell and the owner's context.
using GridCellFun = void (*)(QString picturePath, void* context);

// The shape of a picture grid and the callback of its cells. Cells are
// square, cellSize pixels wide and high.
struct GridWidgetPara
{
    int rowCount = 0;
    int columnCount = 0;
    int cellSize = 0;
    GridCellFun cellFun = nullptr;
};
