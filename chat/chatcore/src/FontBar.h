#pragma once

#include "FontFunList.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QColorDialog;
class QPushButton;
namespace Ui {
class fontBar;
}

// The font tool bar of the emoticon and font panel: font family, size,
// colour and the bold, italic and underline toggles. Every choice goes to
// the matching FontFunList callback with the panel's context.
//
// The three toggle states are held once for the whole process: every font
// bar reads and flips the same bold, italic and underline flags.
class FontBar : public QWidget
{
    Q_OBJECT

public:
    FontBar(FontFunList funs, void* context, QWidget* parent = nullptr);
    ~FontBar() override;

    // Which shared toggle flag a button flips.
    enum class Toggle
    {
        Bold,
        Italic,
        Underline
    };

    // Where the host program keeps the tool bar's pictures.
    static const QString kSkin;

    // The style sheets a toggle button shows while its flag is on / off.
    static QString pressedStyle(const QString& objectName, const QString& picture);
    static QString normalStyle(const QString& objectName, const QString& picture);
    // The style a button really gets: the style as given while the host
    // program ships the tool bar pictures, else the same style without its
    // pictures, so that missing files are not looked up (and reported) again
    // on every repaint.
    static QString shownStyle(const QString& style);

private slots:
    void on_fontComboBox_currentFontChanged(QFont f);
    void on_fontsizecomboBox_currentIndexChanged(QString size);
    void on_textcolor_clicked();
    void on_textbold_clicked();
    void on_textitalic_clicked();
    void on_textUnderline_clicked();

private:
    void flip(Toggle toggle, QPushButton* button, const QString& picture,
              FontFunList::BoolFun callback);

    std::unique_ptr<Ui::fontBar> m_ui;
    FontFunList m_funs;
    void* m_context;
    QPointer<QColorDialog> m_colorDialog; // open colour dialog, a child of the bar
};
