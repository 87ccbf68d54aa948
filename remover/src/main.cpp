// Remover: the uninstaller, in the installation folder beside the update
// program. It removes the installation it lies in: after the user agrees,
// it ends the client running from that folder (asking it to stop first),
// removes what the installer's manifest lists and the launchers the
// installer wrote, and says what it did. A folder without a manifest is not
// an installation: nothing is removed.

#include "ClientProcess.h"
#include "QtTranslations.h"
#include "Shortcut.h"
#include "StdinControl.h"
#include "Uninstall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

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
    ClientProcess::EndProcessesIn(folder);

    // The launchers go only when they still start this installation.
    for (const InstalledShortcut& shortcut : ShortcutsFor(folder)) {
        if (ShortcutBelongsTo(shortcut.link, folder)) {
            QFile::remove(shortcut.link);
            QDir().rmdir(QFileInfo(shortcut.link).path()); // the menu folder, once empty
        }
    }
    const Uninstall::Result result = Uninstall::RemoveInstallation(folder);
    if (result.refused) {
        tell(QMessageBox::Warning, QString::fromUtf8("卸载失败，没有删除任何文件。"));
        return 2;
    }
    if (!result.folderGone) {
        tell(QMessageBox::Information,
             QString::fromUtf8("Lumo直播已卸载。\n%1 中还有未删除的文件，请手动删除。")
                 .arg(QDir::toNativeSeparators(folder)));
        return 0;
    }
    tell(QMessageBox::Information, QString::fromUtf8("Lumo直播已卸载。"));
    return 0;
}
