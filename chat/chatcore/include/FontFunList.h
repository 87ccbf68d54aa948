#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The six font callbacks that the font and emoticon panel calls, in this
// order. Each receives the chosen value and the context pointer that the
// caller gave the panel. A null entry is skipped.
struct FontFunList
{
    using FontFun = void (*)(QFont font, void* context);
    using ColorFun = void (*)(QColor color, void* context);
    using BoolFun = void (*)(bool on, void* context);
    using SizeFun = void (*)(QString size, void* context);

    FontFun fontFun = nullptr;      // the font box's current font changed
    ColorFun colorFun = nullptr;    // a valid colour was picked
    BoolFun boldFun = nullptr;      // the bold button was clicked
    SizeFun sizeFun = nullptr;      // the size box's entry changed ("12" to "25")
    BoolFun italicFun = nullptr;    // the italic button was clicked
    BoolFun underlineFun = nullptr; // the underline button was clicked
};
