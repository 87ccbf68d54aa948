#include "RemovalReport.h"

#include <QDir>
#include <QStringList>

namespace {

// Items of the folder, one a line; a long list is cut short, and says where
// the whole of it is.
QString itemLines(const QStringList& items)
{
    QString text;
    for (int i = 0; i < items.size() && i < RemovalReport::kShown; ++i) {
        text += QStringLiteral("\n  ") + QDir::toNativeSeparators(items.at(i));
    }
    if (items.size() > RemovalReport::kShown) {
        text += QString::fromUtf8("\n  等共 %1 项，全部列在“显示详细信息”中").arg(items.size());
    }
    return text;
}

// Every item of a list that itemLines cut short; empty when it named all.
QString allItems(const QString& heading, const QStringList& items)
{
    if (items.size() <= RemovalReport::kShown) {
        return QString();
    }
    QString text = heading;
    for (const QString& item : items) {
        text += QLatin1Char('\n') + QDir::toNativeSeparators(item);
    }
    return text + QLatin1Char('\n');
}

} // namespace

RemovalReport RemovalReport::Of(const Uninstall::Result& result, const QString& folder)
{
    RemovalReport report;
    report.text = result.left.isEmpty() ? QString::fromUtf8("Lumo直播已卸载。")
                                        : QString::fromUtf8("Lumo直播未能完全卸载。");
    const QString where = QDir::toNativeSeparators(folder);
    if (!result.kept.isEmpty()) {
        // Each of the user's files is named, with why it stays; the folders
        // that hold them stay with them.
        const QString heading =
            QString::fromUtf8("%1 中以下文件和目录不是安装或Lumo直播运行时写入的，"
                              "是您自己的，已保留（存放它们的目录也一并保留）：")
                .arg(where);
        report.text += QLatin1Char('\n') + heading + itemLines(result.kept);
        report.details += allItems(heading, result.kept);
    }
    if (!result.left.isEmpty()) {
        QStringList withWhy;
        for (int i = 0; i < result.left.size(); ++i) {
            withWhy << result.left.at(i) + QString::fromUtf8("（%1）").arg(result.leftWhy.value(i));
        }
        const QString heading =
            result.uninstallerKept
                ? QString::fromUtf8(
                      "以下安装的文件未能删除，可以在解决问题后再次运行 %1 完成卸载：")
                      .arg(QDir::toNativeSeparators(folder + QStringLiteral("/Remover")))
                : QString::fromUtf8("以下安装的文件未能删除，可以在解决问题后手动删除：");
        report.text += QLatin1Char('\n') + heading + itemLines(withWhy);
        report.details += allItems(heading, withWhy);
        // Scripts and package tools tell an incomplete removal by the status.
        report.exitCode = 3;
    }
    report.details = report.details.trimmed();
    return report;
}
