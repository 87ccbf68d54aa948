// Remover: the uninstaller, in the installation folder beside the update
// program. It removes the installation it lies in: after the user agrees,
// it ends the installation's own programs that run (the client, the update
// program; each by its exact path, asked to stop first), removes what the
// installer's manifest lists, the launchers the installer wrote and the
// launcher folders it made, and says what it did and what it left. A
// folder without a manifest is not an installation: nothing is removed.

#include "ClientProcess.h"
#include "InstallManifest.h"
#include "QtTranslations.h"
#include "Shortcut.h"
#include "StdinControl.h"
#include "Uninstall.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace {

QString title()
{
    return QString::fromUtf8("卸载Lumo直播");
}

// A box of its own (not a nested static one), so that its buttons have the
// names the tests click by.
void tell(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, title(), text, QMessageBox::NoButton);
    QPushButton* ok = box.addButton(QString::fromUtf8("确定"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    box.exec();
}

// Items of the folder, one a line; a long list is cut short.
QString itemLines(const QStringList& kept)
{
    constexpr int kShown = 8;
    QString text;
    for (int i = 0; i < kept.size() && i < kShown; ++i) {
        text += QStringLiteral("\n  ") + QDir::toNativeSeparators(kept.at(i));
    }
    if (kept.size() > kShown) {
        text += QString::fromUtf8("\n  等共 %1 项").arg(kept.size());
    }
    return text;
}

bool userAgrees(const QString& folder)
{
    QMessageBox box(QMessageBox::Question, title(),
                    QString::fromUtf8("确定要卸载Lumo直播吗？\n将删除 %1 中安装的文件。")
                        .arg(QDir::toNativeSeparators(folder)),
                    QMessageBox::NoButton);
    QPushButton* yes = box.addButton(QString::fromUtf8("卸载"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("removeButton"));
    QPushButton* no = box.addButton(QString::fromUtf8("取消"), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("cancelButton"));
    box.setDefaultButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Remover"));
    QtTranslations::install(app);
    const auto control = StdinControl::fromEnvironment();
    const QString folder = QCoreApplication::applicationDirPath();

    if (!Uninstall::LooksInstalled(folder)) {
        tell(QMessageBox::Warning,
             QString::fromUtf8("%1 不是Lumo直播的安装目录，没有删除任何文件。")
                 .arg(QDir::toNativeSeparators(folder)));
        return 2;
    }
    if (!userAgrees(folder)) {
        return 1;
    }
    {
        InstallManifest manifest;
        if (manifest.Load(folder)) {
            ClientProcess::EndPrograms(
                ClientProcess::ProgramsIn(folder, manifest.ListedPrograms()));
        }
    }

    // The launchers go only when they still start this installation; their
    // folders only when the installer made them (RemoveInstallation).
    RemoveShortcutsOf(folder);
    const Uninstall::Result result = Uninstall::RemoveInstallation(
        folder, QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    if (result.refused) {
        tell(QMessageBox::Warning, QString::fromUtf8("卸载失败，没有删除任何文件。"));
        return 2;
    }
    QString text = result.left.isEmpty() ? QString::fromUtf8("Lumo直播已卸载。")
                                         : QString::fromUtf8("Lumo直播未能完全卸载。");
    const QString where = QDir::toNativeSeparators(folder);
    if (!result.kept.isEmpty()) {
        // Each of the user's files is named, with why it stays; the folders
        // that hold them stay with them.
        text += QString::fromUtf8("\n%1 中以下文件和目录不是安装或Lumo直播运行时写入的，"
                                  "是您自己的，已保留（存放它们的目录也一并保留）：")
                    .arg(where) +
                itemLines(result.kept);
    }
    if (!result.left.isEmpty()) {
        QStringList withWhy;
        for (int i = 0; i < result.left.size(); ++i) {
            withWhy << result.left.at(i) + QString::fromUtf8("（%1）").arg(result.leftWhy.value(i));
        }
        text += QString::fromUtf8("\n以下安装的文件未能删除，可以在解决问题后手动删除：") +
                itemLines(withWhy);
    }
    tell(QMessageBox::Information, text);
    return 0;
}
