#pragma once

#include "UIDefine.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QVector>

#include <memory>
#include <vector>

namespace DuiLib {

class CControlUI;

// The frames of an animated picture and how long each is shown.
struct CGifFrames
{
    QVector<QImage> frames;
    QVector<int> delaysMs;
};

using CStyleAttributes = QVector<QPair<QString, QString>>;

// Per window: owns its controls, finds them by name, passes notifications to
// the window, and keeps the fonts, styles and window attributes of its skin.
// Process-wide (GUI thread only, as in the kit this layer replaces): the skin
// archive the windows read their layouts and pictures from, and the message
// loop.
class DUILIB_EXPORT CPaintManagerUI
{
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // --- skin resources (process-wide) ---
    // The skin as a zip archive; false when it cannot be opened (the skin is
    // then empty). Clears the picture cache.
    static bool SetResourceZip(const QByteArray& archive);
    static bool HasResourceZip();
    // Folders inside the archive: pictures and window layouts ("Default/", "Layout/").
    static void SetResourcePath(const QString& imageFolder);
    static void SetLayoutPath(const QString& layoutFolder);
    static QString GetResourcePath();
    static QString GetLayoutPath();
    // A file of the skin by its full path in the archive; empty when missing.
    static QByteArray LoadSkinFile(const QString& path);
    // A picture below the picture folder, decoded and cached; null when it is
    // missing or cannot be decoded (reported once per name).
    static QImage GetImage(const QString& file);
    static CGifFrames GetGif(const QString& file);

    // Runs the GUI thread's events until PostQuitMessage; returns its code.
    static int MessageLoop();

    // --- per window ---
    void Init(HWND hWnd) { m_hWnd = hWnd; }
    HWND GetPaintWindow() const { return m_hWnd; }

    // Takes a control; it is destroyed with the manager.
    CControlUI* AddControl(std::unique_ptr<CControlUI> control);
    CControlUI* FindControl(const QString& name) const;
    const std::vector<std::unique_ptr<CControlUI>>& GetControls() const { return m_controls; }

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* sender, const QString& type, WPARAM wParam = 0, LPARAM lParam = 0);

    void AddMessageFilter(IMessageFilterUI* filter);
    void RemoveMessageFilter(IMessageFilterUI* filter);
    // Offers a message to the filters in order; bHandled when one took it.
    LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    void AddFont(const QString& id, const QFont& font);
    QFont GetFont(const QString& id) const;
    bool HasFont(const QString& id) const { return m_fonts.contains(id); }
    void AddStyle(const QString& id, const CStyleAttributes& attributes);
    CStyleAttributes GetStyle(const QString& id) const { return m_styles.value(id); }

    QSize GetInitSize() const { return m_initSize; }
    void SetInitSize(const QSize& size) { m_initSize = size; }
    // The drag area at the top of the window (l, t, r, b as the skin gives it).
    QRect GetCaptionRect() const { return m_caption; }
    void SetCaptionRect(const QRect& rect) { m_caption = rect; }
    QSize GetRoundCorner() const { return m_roundCorner; }
    void SetRoundCorner(const QSize& size) { m_roundCorner = size; }

private:
    HWND m_hWnd = nullptr;
    std::vector<std::unique_ptr<CControlUI>> m_controls;
    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_filters;
    QHash<QString, QFont> m_fonts;
    QHash<QString, CStyleAttributes> m_styles;
    QSize m_initSize;
    QRect m_caption;
    QSize m_roundCorner;
};

namespace detail {
// Pictures decoded from file bytes (PNG, JPEG, BMP, GIF, ...). Null when the
// bytes are not a picture.
DUILIB_EXPORT QImage decodeImage(const QByteArray& bytes);
DUILIB_EXPORT CGifFrames decodeGif(const QByteArray& bytes);
// "l,t,r,b" or "w,h" style lists of integers; missing numbers are 0.
DUILIB_EXPORT QVector<int> parseInts(const QString& text);
} // namespace detail

} // namespace DuiLib
