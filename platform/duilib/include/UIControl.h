#pragma once

#include "UIDefine.h"

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLayout;
class QLineEdit;
class QProgressBar;
class QTimer;

namespace DuiLib {

class CPaintManagerUI;

// A named element of a skinned window, shown by a Qt widget. Controls are
// owned by their window's CPaintManagerUI; their widgets by the window's
// widget tree (a control deletes a widget that never got a parent).
class DUILIB_EXPORT CControlUI
{
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual QString GetClass() const;
    QWidget* GetWidget() const { return m_widget; }

    CPaintManagerUI* GetManager() const { return m_manager; }
    virtual void SetManager(CPaintManagerUI* manager) { m_manager = manager; }
    CControlUI* GetParent() const { return m_parent; }
    void SetParent(CControlUI* parent) { m_parent = parent; }

    QString GetName() const { return m_name; }
    void SetName(const QString& name);
    virtual QString GetText() const { return m_text; }
    virtual void SetText(const QString& text);
    QString GetToolTip() const;
    void SetToolTip(const QString& text);

    // The control's own visibility (a control on a hidden page keeps its flag).
    bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    bool IsEnabled() const;
    void SetEnabled(bool enabled = true);
    // A control that does not take the mouse lets clicks through to what is below.
    bool IsMouseEnabled() const;
    void SetMouseEnabled(bool enabled);

    int GetFixedWidth() const { return m_fixedWidth; }
    void SetFixedWidth(int width);
    int GetFixedHeight() const { return m_fixedHeight; }
    void SetFixedHeight(int height);

    // Background picture: a path below the skin's picture folder, or
    // "file='..' source='l,t,r,b' corner='l,t,r,b'".
    QString GetBkImage() const;
    void SetBkImage(const QString& picture);

    // Applies one skin attribute; unknown attributes are ignored.
    virtual void SetAttribute(const QString& name, const QString& value);

protected:
    // Takes a widget made by a derived control.
    explicit CControlUI(QWidget* widget);

    QPointer<QWidget> m_widget;
    CPaintManagerUI* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    QString m_name;
    QString m_text;
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
};

// Children lie on top of each other, each filling the container; later
// children are above earlier ones.
class DUILIB_EXPORT CContainerUI : public CControlUI
{
public:
    CContainerUI();
    QString GetClass() const override;

    // Places the child's widget in this container; the manager owns the child.
    bool Add(CControlUI* child);
    int GetCount() const { return m_items.size(); }
    CControlUI* GetItemAt(int index) const { return m_items.value(index); }
    void SetInset(const QMargins& inset);
    void SetChildPadding(int padding);

    void SetAttribute(const QString& name, const QString& value) override;

protected:
    CContainerUI(QWidget* widget, QLayout* layout);
    QLayout* layout() const;

    QVector<CControlUI*> m_items;
};

class DUILIB_EXPORT CVerticalLayoutUI : public CContainerUI
{
public:
    CVerticalLayoutUI();
    QString GetClass() const override;
};

class DUILIB_EXPORT CHorizontalLayoutUI : public CContainerUI
{
public:
    CHorizontalLayoutUI();
    QString GetClass() const override;
};

class DUILIB_EXPORT CLabelUI : public CControlUI
{
public:
    CLabelUI();
    QString GetClass() const override;
    void SetText(const QString& text) override;
    void SetTextColor(const QString& argb);
    void SetTextPadding(const QMargins& padding);
    void SetFont(const QString& fontId);
    void SetAttribute(const QString& name, const QString& value) override;
};

// A button with a normal, a hot (mouse over) and a pushed picture; sends
// "click" to its window.
class DUILIB_EXPORT CButtonUI : public CControlUI
{
public:
    CButtonUI();
    QString GetClass() const override;
    void SetManager(CPaintManagerUI* manager) override;
    void SetText(const QString& text) override;
    void SetAttribute(const QString& name, const QString& value) override;
};

// Fades between its pictures on hover; here it behaves as a button.
class DUILIB_EXPORT CFadeButtonUI : public CButtonUI
{
public:
    QString GetClass() const override;
};

// A single-line edit field.
class DUILIB_EXPORT CRichEditUI : public CControlUI
{
public:
    CRichEditUI();
    QString GetClass() const override;
    QString GetText() const override;
    void SetText(const QString& text) override;
    void SetAttribute(const QString& name, const QString& value) override;
    QLineEdit* edit() const;
};

class DUILIB_EXPORT CRichEditExUI : public CRichEditUI
{
public:
    QString GetClass() const override;
};

class DUILIB_EXPORT CProgressUI : public CControlUI
{
public:
    CProgressUI();
    QString GetClass() const override;
    int GetMinValue() const;
    int GetMaxValue() const;
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int GetValue() const;
    void SetValue(int value);
    void SetForeImage(const QString& picture);
    void SetAttribute(const QString& name, const QString& value) override;

private:
    QProgressBar* bar() const;
};

// Shows the frames of an animated GIF picture in turn while playing.
class DUILIB_EXPORT CGifAnimUI : public CControlUI
{
public:
    CGifAnimUI();
    ~CGifAnimUI() override;
    QString GetClass() const override;
    // Loads the frames of a picture of the skin; a missing picture leaves none.
    void SetBkImage(const QString& picture);
    int GetFrameCount() const { return m_frames.size(); }
    int GetCurrentFrame() const { return m_current; }
    void PlayGif();
    void StopGif();
    bool IsPlaying() const { return m_playing; }
    void SetAttribute(const QString& name, const QString& value) override;

private:
    void showFrame(int index);

    QVector<QImage> m_frames;
    QVector<int> m_delaysMs;
    int m_current = 0;
    bool m_playing = false;
    std::unique_ptr<QTimer> m_timer;
};

class DUILIB_EXPORT CCheckBoxUI : public CControlUI
{
public:
    CCheckBoxUI();
    QString GetClass() const override;
    void SetManager(CPaintManagerUI* manager) override;
    bool GetCheck() const;
    void SetCheck(bool checked);
    void SetText(const QString& text) override;
    void SetAttribute(const QString& name, const QString& value) override;

private:
    QCheckBox* box() const;
};

} // namespace DuiLib
