// Remover: the uninstaller, in the installation folder beside the update
// program. It removes the installation it lies in: after the user agrees,
// it ends the installation's own programs that run (the client, the update
// program; each by its exact path, asked to stop first), removes what the
// installer's manifest lists, the launchers the installer wrote and the
// launcher folders it made, and says what it did and what it left. A
// folder without a manifest is not an installation: nothing is removed.

#include "ClientProcess.h"
#include "InstallJournal.h"
#include "InstallManifest.h"
#include "QtTranslations.h"
#include "RemovalReport.h"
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
// names the tests click by. `details`, when given, is the whole list behind
// the box's button for it.
void tell(QMessageBox::Icon icon, const QString& text, const QString& details = QString())
{
    QMessageBox box(icon, title(), text, QMessageBox::NoButton);
    box.setDetailedText(details);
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

    // An installation killed in this folder is taken back first (or
    // finished, when it had completed): what it wrote goes, what it
    // replaced comes back.
    const InstallJournal::Recovery recovery = InstallJournal::Recover(folder);
    if (!Uninstall::LooksInstalled(folder) && recovery == InstallJournal::Recovery::TakenBack) {
        tell(QMessageBox::Information,
             QString::fromUtf8("%1 中的Lumo直播安装没有完成，已撤销：它写入的文件已删除，"
                               "目录中原有的文件保持不变。")
                 .arg(QDir::toNativeSeparators(folder)));
        return 0;
    }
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

    // The launchers go only when they still start this installation, and
    // only just before the programs: a removal cut short can be started
    // again from them. Their folders go only when the installer made them
    // (RemoveInstallation).
    const Uninstall::Result result = Uninstall::RemoveInstallation(
        folder, QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
        [&folder] { RemoveShortcutsOf(folder); });
    if (result.refused) {
        tell(QMessageBox::Warning, QString::fromUtf8("卸载失败，没有删除任何文件。"));
        return 2;
    }
    const RemovalReport report = RemovalReport::Of(result, folder);
    tell(QMessageBox::Information, report.text, report.details);
    return report.exitCode;
}
