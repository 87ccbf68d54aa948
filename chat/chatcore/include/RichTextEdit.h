#pragma once

#include "ChatCoreExport.h"
#include "EditorAnimations.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextEdit>

class QMovie;

// The chat input box of the desktop shell's chat windows: a text editor that
// keeps one chosen font and colour for everything typed, plays the animated
// pictures inserted into it, and gives its content back as plain text in
// which every picture is replaced by its tool tip (an emoticon's code).
//
// The setters take exactly the values that the font and emoticon panel
// reports; sizes are pixel sizes given as text ("12" to "25").
//
// textEditToPlainText gives each picture as its tool tip; a picture of the
// library's emoticon set always gives its code ("[微笑]"), also after the
// editor's HTML was saved and loaded again, which drops tool tips.
class CHATCORE_EXPORT RichTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextEdit(QWidget* parent = nullptr);
    ~RichTextEdit() override;

    void SetFontSytle(QFont f);
    void SetFontSize(QString size);
    void SetEditFontBold(bool on);
    void SetTextitalic(bool on);
    void SetTextUnderline(bool on);
    // An invalid colour changes nothing.
    void SetEditFontColor(QColor c);

    // Inserts the picture at the cursor and plays it when the file is an
    // animation. One player serves every copy of the same file. A picture of
    // the library's emoticon set carries its code as tool tip.
    void addAnimation(const QString& path);

    // The players, one per animated file (children of the editor).
    QList<QMovie*> players() const { return m_animations.players(); }

public slots:
    void animate(int frame);
    void FontCurrentChanged(QTextCharFormat format);
    QString textEditToPlainText();

signals:
    void SendChatInfor();     // Alt+S
    void ShowEmotionWindow(); // Alt+E
    void CloseDeskShell();    // Alt+C

protected:
    bool event(QEvent* event) override;

private:
    void applyChosenStyle();

    EditorAnimations m_animations{this, EditorAnimations::Pictures::AnimatedOnly};
    QColor m_color;
    QFont m_font;
    bool m_applyingStyle = false;
};
