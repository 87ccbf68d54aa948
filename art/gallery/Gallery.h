#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CInstallUI;
class GalleryWeb;
class QTemporaryDir;

// Every top-level window, dialog and pop-up of the client's libraries, built
// with sample data, for the screenshot gallery and the resource tests.
class Gallery
{
public:
    struct Window
    {
        QString name; // file name of its screenshot, without ".png"
        QPointer<QWidget> widget;
    };

    // Builds the windows. Needs a QApplication; points the web API at the
    // gallery's own loopback server first (the noble page comes from there,
    // every other request fails), so that no window reaches the network.
    // `serviceSettings`, the client settings the loopback service wrote
    // (client-webapi.ini), names the service whose own room list the lobby
    // shows, over HTTPS with the service's certificate authority; without it
    // the lobby's page stays empty.
    explicit Gallery(const QString& serviceSettings = QString());
    ~Gallery();

    // The windows built, followed by every other top-level widget that they
    // created (their dialogs and pop-ups), each under a unique name.
    std::vector<Window> windows() const;

private:
    void add(const QString& name, QWidget* widget);
    void addInstaller();
    void showReportEvidence(const QString& files);

    std::unique_ptr<GalleryWeb> m_web;
    // The pictures and clips the sample data points at, for the gallery's life.
    std::unique_ptr<QTemporaryDir> m_files;
    std::vector<Window> m_windows;
    std::vector<std::unique_ptr<QWidget>> m_owned;
    std::vector<std::unique_ptr<CInstallUI>> m_installers;
};
