#pragma once

#include "ChatInputExport.h"
#include "EditorAnimations.h"

#include <QList>
#include <QTextEdit>

class QMenu;
class QMovie;

// The text editor of the chat input. Return and Enter never insert a line
// break: they are reported as EnterClick() or, with exactly Ctrl held, as
// CtrlEnterClick(). Pasting and dropping insert plain text. Inserted
// emoticon pictures are animated, one player per picture file.
class CHATINPUT_EXPORT RichTextEditEx : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextEditEx(QWidget* parent = nullptr);
    ~RichTextEditEx() override;

    // Inserts <img src='path'/> at the cursor and animates the file the
    // first time it is inserted.
    void addAnimation(const QString& path);

    QList<QMovie*> Movies() const { return m_animations.players(); }
    QMenu* PasteMenu() const { return m_pMenu; }

signals:
    void EnterClick();
    void CtrlEnterClick();
    void FocusOutEvent();
    void sigMouseRelease();

public slots:
    void Animate(int frame);
    void slot_Paste();

protected:
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    EditorAnimations m_animations{this, EditorAnimations::Pictures::AnyReadable};
    QMenu* m_pMenu = nullptr; // child
};
