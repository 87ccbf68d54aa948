#pragma once

#include "UiKitExport.h"

#include <QString>

// The client's fonts. The windows and style sheets name the Windows fonts
// they were designed with (微软雅黑, 宋体); here the font that covers Chinese
// is WenQuanYi Micro Hei (Debian fonts-wqy-microhei, installed by
// scripts/install-deps).
namespace UiFonts {

// The family named first in every style sheet.
UIKIT_EXPORT QString chineseFamily();

// Makes the designed Windows font names resolve to the Chinese font (with
// Noto Sans CJK SC and DejaVu Sans behind it) and makes it, at the designed
// 12 pixels, the application font. Call once, after the QApplication exists
// and before windows are built.
UIKIT_EXPORT void install();

} // namespace UiFonts
