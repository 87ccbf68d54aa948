// Install: unpacks the client into a folder the user chooses, makes its
// shortcuts and can start it.

#include "InstallPaths.h"
#include "InstallUI.h"
#include "QtTranslations.h"
#include "StdinControl.h"

#include <QApplication>
#include <QIcon>

// The packaged installer is built with the digest of the payload.zip that
// is shipped beside it (scripts/package).
#ifdef INSTALL_PAYLOAD_DIGEST_HEADER
#include INSTALL_PAYLOAD_DIGEST_HEADER
#endif
#ifndef INSTALL_PAYLOAD_SHA256
#define INSTALL_PAYLOAD_SHA256 ""
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The folder chooser and the message boxes speak Chinese.
    QtTranslations::install(app);
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral("Default/"));
    DuiLib::CPaintManagerUI::SetLayoutPath(QStringLiteral("Layout/"));
    const QIcon icon(QStringLiteral(":/ICON/103"));
    if (!icon.availableSizes().isEmpty()) {
        QApplication::setWindowIcon(icon);
    }

    CInstallUI window;
    const InstallPaths::PayloadSource payload = InstallPaths::ChoosePayload(
        QStringLiteral(":/ZIPRES/101"), QCoreApplication::applicationDirPath());
    window.SetPayloadPath(payload.path);
    if (payload.mustVerify) {
        window.SetPayloadDigest(QByteArray(INSTALL_PAYLOAD_SHA256));
    }
    if (!window.Create(nullptr, QStringLiteral("Lumo"), DuiLib::WindowStyle::Popup)) {
        return 2;
    }
    window.CenterWindow();
    window.ShowWindow(true);
    const auto control = StdinControl::fromEnvironment();
    DuiLib::CPaintManagerUI::MessageLoop();
    // Scripts and package tools tell an installation from a cancel or a
    // failure by the status.
    return window.ExitCode();
}
