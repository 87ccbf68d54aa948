/*
 * Declares the search box of the lobby's title bar and the line edit inside it. The hint is put
 * into the edit as ordinary text and marked by a flag, so code that reads the text has to ask
 * IsDefaultTextShown() first or it would take the hint for typed input. SearchChnInfo() starts a
 * search, and SearchSignal carries the search text to whoever is connected.
 */
#pragma once

#include <QLineEdit>
#include <QWidget>

#include <memory>

class LumoPushButtonEx;
namespace Ui {
class SearchWidgetClass;
}

// The search edit: shows a grey hint while it is empty and unfocused.
class SeachLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SeachLineEdit(QWidget* parent = nullptr);

    // Stores the text only; the edit keeps what it shows until ShowDefaultText() is called.
    void SetDefaultText(const QString& text) { m_defaultText = text; }
    void ShowDefaultText();
    void ClearDefaultText();
    bool IsDefaultTextShown() const { return m_bDefaultShown; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_defaultText;
    bool m_bDefaultShown = false;
};

// The search box on the lobby page's title bar.
class SearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SearchWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Defined out of line because the unique_ptr has to see the complete Ui class to delete it,
    // and here that class is only forward declared.
    ~SearchWidget() override;

    SeachLineEdit* LineEdit() const { return m_searchLineEdit; }
    LumoPushButtonEx* SearchButton() const { return m_searchBtn; }

public slots:
    void SearchChnInfo();

signals:
    void SearchSignal(QString context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::SearchWidgetClass> ui;
    SeachLineEdit* m_searchLineEdit = nullptr;
    LumoPushButtonEx* m_searchBtn = nullptr;
};
