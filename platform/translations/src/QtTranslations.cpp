#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>

#include <memory>

namespace QtTranslations {

namespace {

const char kCatalogueName[] = "qtbase_zh_CN";

} // namespace

QString chineseCatalogue()
{
    return QDir(QLibraryInfo::location(QLibraryInfo::TranslationsPath))
        .filePath(QLatin1String(kCatalogueName) + QLatin1String(".qm"));
}

QTranslator* install(QCoreApplication& app)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(chineseCatalogue())) {
        qWarning() << "Qt's Chinese texts are missing:" << chineseCatalogue();
        return nullptr;
    }
    // Owned by the application from here, so it lives as long as any window
    // that asks for a text.
    translator->setParent(&app);
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

} // namespace QtTranslations
