#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// The texts Qt itself shows (standard buttons such as 确定, 取消, 关闭, 是 and
// 否, the message boxes, the folder chooser) in Chinese, as the rest of the
// program speaks. Every program with windows calls install() once, right after
// its application object exists and before it builds a window.
namespace QtTranslations {

// Qt's Chinese catalogue: "qtbase_zh_CN" in Qt's translations folder.
QString chineseCatalogue();

// Loads the catalogue into a translator owned by the application and installs
// it. Returns the translator, or null (and logs a warning) when the catalogue
// is missing: the program then runs with Qt's English texts.
QTranslator* install(QCoreApplication& app);

} // namespace QtTranslations
