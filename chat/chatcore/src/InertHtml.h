#pragma once

#include <QObject>
#include <QString>

class QWebElement;
class QWebPage;

// Makes an HTML fragment safe to place in a page that runs script: the
// fragment is parsed in a page of its own with script and picture loading
// off, and only formatting survives: elements and attributes of a fixed list,
// addresses of the kinds the chat page may show. Scripts, frames, plug-ins,
// forms, style sheets and every event handler attribute ("on...") are
// dropped, so nothing in the fragment can run when it is shown.
class InertHtml : public QObject
{
    Q_OBJECT

public:
    explicit InertHtml(QObject* parent = nullptr);
    ~InertHtml() override;

    QString clean(const QString& html);

private:
    void cleanChildren(QWebElement parent);

    QWebPage* m_sandbox = nullptr; // child of this object
};
