// Install: unpacks the client into a folder the user chooses, makes its
// shortcuts and can start it.

#include "InstallUI.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace {

// The payload built into the program, else an archive beside it.
QString payloadPath()
{
    const QString builtIn = QStringLiteral(":/ZIPRES/101");
    if (QFile::exists(builtIn)) {
        return builtIn;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/payload.zip");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral("Default/"));
    DuiLib::CPaintManagerUI::SetLayoutPath(QStringLiteral("Layout/"));
    const QIcon icon(QStringLiteral(":/ICON/103"));
    if (!icon.availableSizes().isEmpty()) {
        QApplication::setWindowIcon(icon);
    }

    CInstallUI window;
    window.SetPayloadPath(payloadPath());
    if (!window.Create(nullptr, QStringLiteral("LumoSetup"), DuiLib::WindowStyle::Popup)) {
        return 0;
    }
    window.CenterWindow();
    window.ShowWindow(true);
    DuiLib::CPaintManagerUI::MessageLoop();
    return 1;
}
