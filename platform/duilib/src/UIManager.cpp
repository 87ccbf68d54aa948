/*
 * Keeps the process-wide skin and message loop state, and for each paint manager its controls,
 * notifiers, message filters, fonts and styles. GetImage and GetGif look in a cache first; on a
 * miss the bytes come out of the skin archive through LoadSkinFile, are decoded and then cached
 * under the file name. Archive and image folder decide what a name refers to, so changing either
 * one drops the caches. Notifications and messages walk copies of the registration lists, whose
 * pointers the manager does not own.
 */
#include "UIManager.h"

#include "UIControl.h"
#include "UIZip.h"

#include <QEventLoop>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <optional>

namespace DuiLib {

namespace {

// The skin every window of the process reads from. Used on the GUI thread only.
struct Skin
{
    CZipReader archive;
    QString imageFolder;
    QString layoutFolder;
    QHash<QString, QImage> images;
    QHash<QString, CGifFrames> gifs;
    QSet<QString> missing; // reported once
};

Skin& skin()
{
    static Skin instance;
    return instance;
}

// The running message loop, or the quit code that waits for the next one.
struct Loop
{
    QEventLoop* running = nullptr;
    std::optional<int> pendingQuit;
};

Loop& loop()
{
    static Loop instance;
    return instance;
}

// The folder is put in front of the name without a separator, so it has to bring its own slash:
// "skin/" and "a.png" give "skin/a.png". A name that fails once is remembered, which spares later
// calls the archive search and the log line.
QByteArray readPicture(const QString& file)
{
    if (file.isEmpty() || skin().missing.contains(file)) {
        return {};
    }
    const QByteArray bytes = CPaintManagerUI::LoadSkinFile(skin().imageFolder + file);
    if (bytes.isEmpty()) {
        skin().missing.insert(file);
        qDebug() << "skin: no picture" << file;
    }
    return bytes;
}

} // namespace

// With nested loops only the innermost one ends. Without a running loop the code is stored, a
// later call replacing an earlier one, and the next MessageLoop() returns it.
void PostQuitMessage(int nExitCode)
{
    if (loop().running) {
        loop().running->exit(nExitCode);
    } else {
        loop().pendingQuit = nExitCode;
    }
}

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI()
{
    // Controls go before the notifiers they might still call.
    m_controls.clear();
}

// The caches are keyed by file name alone, so pictures and misses of the previous archive must go
// before the new one is opened. Empty input closes the archive and returns false, as does an
// archive that cannot be opened.
bool CPaintManagerUI::SetResourceZip(const QByteArray& archive)
{
    Skin& s = skin();
    s.images.clear();
    s.gifs.clear();
    s.missing.clear();
    if (archive.isEmpty()) {
        s.archive.CloseZip();
        return false;
    }
    return s.archive.OpenZip(archive) == ZipCode::Ok;
}

bool CPaintManagerUI::HasResourceZip()
{
    return skin().archive.IsOpen();
}

void CPaintManagerUI::SetResourcePath(const QString& imageFolder)
{
    skin().imageFolder = imageFolder;
    skin().images.clear();
    skin().gifs.clear();
    skin().missing.clear();
}

// Pictures are not looked up in this folder, so the caches can stay.
void CPaintManagerUI::SetLayoutPath(const QString& layoutFolder)
{
    skin().layoutFolder = layoutFolder;
}

QString CPaintManagerUI::GetResourcePath()
{
    return skin().imageFolder;
}

QString CPaintManagerUI::GetLayoutPath()
{
    return skin().layoutFolder;
}

// An empty result can mean a missing entry, a failed unpacking or an entry of zero length; callers
// cannot tell these apart.
QByteArray CPaintManagerUI::LoadSkinFile(const QString& path)
{
    ZIPENTRY entry;
    QByteArray data;
    if (skin().archive.FindZipItem(path, &entry) != ZipCode::Ok ||
        skin().archive.UnzipItem(entry.index, &data) != ZipCode::Ok) {
        return {};
    }
    return data;
}

QImage CPaintManagerUI::GetImage(const QString& file)
{
    Skin& s = skin();
    const auto cached = s.images.constFind(file);
    if (cached != s.images.constEnd()) {
        return *cached;
    }
    const QByteArray bytes = readPicture(file);
    if (bytes.isEmpty()) {
        return {};
    }
    const QImage image = detail::decodeImage(bytes);
    // Undecodable files join the missing set too, otherwise each repaint that asks for the picture
    // would unpack and decode it again.
    if (image.isNull()) {
        s.missing.insert(file);
        qDebug() << "skin: cannot decode picture" << file;
        return {};
    }
    s.images.insert(file, image);
    return image;
}

CGifFrames CPaintManagerUI::GetGif(const QString& file)
{
    Skin& s = skin();
    const auto cached = s.gifs.constFind(file);
    if (cached != s.gifs.constEnd()) {
        return *cached;
    }
    const QByteArray bytes = readPicture(file);
    if (bytes.isEmpty()) {
        return {};
    }
    const CGifFrames frames = detail::decodeGif(bytes);
    if (frames.frames.isEmpty()) {
        s.missing.insert(file);
        qDebug() << "skin: cannot decode animation" << file;
        return {};
    }
    s.gifs.insert(file, frames);
    return frames;
}

int CPaintManagerUI::MessageLoop()
{
    Loop& l = loop();
    // A quit that came before the loop started is used up here: after PostQuitMessage(5) the next
    // call returns 5 without handling any event, and the call after that runs normally.
    if (l.pendingQuit) {
        const int code = *l.pendingQuit;
        l.pendingQuit.reset();
        return code;
    }
    QEventLoop eventLoop;
    QEventLoop* outer = l.running;
    l.running = &eventLoop;
    const int code = eventLoop.exec();
    // The enclosing loop becomes the target of PostQuitMessage again; otherwise the pointer would
    // still refer to the local eventLoop after it is gone.
    l.running = outer;
    return code;
}

// Takes ownership of a control that must not be null. The returned pointer stays valid until the
// manager drops the control, because growing the list moves only the owning pointers.
CControlUI* CPaintManagerUI::AddControl(std::unique_ptr<CControlUI> control)
{
    control->SetManager(this);
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

// The first control added under a name wins. An empty name finds nothing, so unnamed controls are
// never returned by accident.
CControlUI* CPaintManagerUI::FindControl(const QString& name) const
{
    if (name.isEmpty()) {
        return nullptr;
    }
    for (const auto& control : m_controls) {
        if (control->GetName() == name) {
            return control.get();
        }
    }
    return nullptr;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier)
{
    // A second registration is ignored, so a notifier hears each notification once and one
    // RemoveNotifier call is enough.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) == m_notifiers.end()) {
        m_notifiers.push_back(notifier);
    }
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier)
{
    m_notifiers.erase(std::remove(m_notifiers.begin(), m_notifiers.end(), notifier),
                      m_notifiers.end());
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const QString& type, WPARAM wParam,
                                 LPARAM lParam)
{
    // All notifiers get the same object by reference, so a change one of them makes is seen by
    // those after it.
    TNotifyUI msg{type, sender, wParam, lParam};
    // A notifier may close the window and remove others; walk a copy.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers) {
        notifier->Notify(msg);
    }
}

void CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter)
{
    if (std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end()) {
        m_filters.push_back(filter);
    }
}

void CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter)
{
    m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), filter), m_filters.end());
}

// The first filter that sets bHandled ends the walk and its result is returned. Each filter
// therefore starts with bHandled false, and 0 comes back when none claims the message.
LRESULT CPaintManagerUI::FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = false;
    const std::vector<IMessageFilterUI*> filters = m_filters;
    for (IMessageFilterUI* filter : filters) {
        const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (bHandled) {
            return result;
        }
    }
    return 0;
}

void CPaintManagerUI::AddFont(const QString& id, const QFont& font)
{
    m_fonts.insert(id, font);
}

QFont CPaintManagerUI::GetFont(const QString& id) const
{
    // An unknown id gives a default-constructed QFont.
    return m_fonts.value(id);
}

void CPaintManagerUI::AddStyle(const QString& id, const CStyleAttributes& attributes)
{
    m_styles.insert(id, attributes);
}

} // namespace DuiLib
