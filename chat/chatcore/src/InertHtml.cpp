/*
 * Reduces an HTML fragment to listed formatting by editing its parsed tree instead of matching
 * text. clean() puts the fragment into the body of a private page, cleanChildren() prunes that
 * tree in place, and the remainder is turned back into markup. One page serves every call, so each
 * call empties the body when it is done.
 */
#include "InertHtml.h"

#include "ChatWebPage.h"

#include <QSet>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// Formatting elements; anything else is removed with its content.
const QSet<QString>& allowedTags()
{
    // Entries must be upper case, because cleanChildren() converts the tag name to upper case
    // before the lookup.
    static const QSet<QString> tags = {
        QStringLiteral("A"),      QStringLiteral("B"),      QStringLiteral("BIG"),
        QStringLiteral("BR"),     QStringLiteral("CENTER"), QStringLiteral("DIV"),
        QStringLiteral("EM"),     QStringLiteral("FONT"),   QStringLiteral("HR"),
        QStringLiteral("I"),      QStringLiteral("IMG"),    QStringLiteral("LI"),
        QStringLiteral("OL"),     QStringLiteral("P"),      QStringLiteral("PRE"),
        QStringLiteral("S"),      QStringLiteral("SMALL"),  QStringLiteral("SPAN"),
        QStringLiteral("STRIKE"), QStringLiteral("STRONG"), QStringLiteral("SUB"),
        QStringLiteral("SUP"),    QStringLiteral("TABLE"),  QStringLiteral("TBODY"),
        QStringLiteral("TD"),     QStringLiteral("TH"),     QStringLiteral("THEAD"),
        QStringLiteral("TR"),     QStringLiteral("U"),      QStringLiteral("UL"),
    };
    return tags;
}

// Attributes that only shape or label what is shown.
const QSet<QString>& allowedAttributes()
{
    // Entries must be lower case to match the lookup. A new attribute that holds an address also
    // needs the check that href and src get in cleanChildren().
    static const QSet<QString> names = {
        QStringLiteral("align"),  QStringLiteral("alt"),         QStringLiteral("bgcolor"),
        QStringLiteral("border"), QStringLiteral("cellpadding"), QStringLiteral("cellspacing"),
        QStringLiteral("class"),  QStringLiteral("color"),       QStringLiteral("colspan"),
        QStringLiteral("face"),   QStringLiteral("height"),      QStringLiteral("href"),
        QStringLiteral("id"),     QStringLiteral("rowspan"),     QStringLiteral("size"),
        QStringLiteral("src"),    QStringLiteral("style"),       QStringLiteral("title"),
        QStringLiteral("valign"), QStringLiteral("width"),
    };
    return names;
}

// A link may name a web page (the view delegates every click to the
// application); a picture only what the chat page itself may load.
bool isAllowedAddress(const QString& attribute, const QString& value)
{
    const QUrl url(value.trimmed());
    if (attribute == QLatin1String("src")) {
        // A relative address such as "a.png" has no scheme and passes; one with a scheme passes
        // only if ChatWebPage accepts it as local.
        return ChatWebPage::isLocalUrl(url) || url.scheme().isEmpty();
    }
    const QString scheme = url.scheme().toLower();
    return scheme.isEmpty() || scheme == QLatin1String("http") ||
           scheme == QLatin1String("https") || ChatWebPage::isLocalUrl(url);
}

} // namespace

InertHtml::InertHtml(QObject* parent) : QObject(parent), m_sandbox(new QWebPage(this))
{
    QWebSettings* settings = m_sandbox->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::AutoLoadImages, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    // The empty document gives clean() a body element to work in.
    m_sandbox->mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
}

InertHtml::~InertHtml() = default;

QString InertHtml::clean(const QString& html)
{
    QWebElement body = m_sandbox->mainFrame()->findFirstElement(QStringLiteral("body"));
    // Without a body the fragment cannot be checked, so the result is empty rather than the
    // unfiltered input.
    if (body.isNull()) {
        return QString();
    }
    body.setInnerXml(html);
    cleanChildren(body);
    const QString result = body.toInnerXml();
    body.setInnerXml(QString());
    return result;
}

// QWebElement is a handle to a node, so although the parent is passed by value, edits reach the
// sandbox document itself.
void InertHtml::cleanChildren(QWebElement parent)
{
    QWebElement child = parent.firstChild();
    while (!child.isNull()) {
        // The sibling is fetched first, because a removed child no longer leads to the rest of the
        // list.
        QWebElement next = child.nextSibling();
        if (!allowedTags().contains(child.tagName().toUpper())) {
            // The whole subtree goes: "<form><b>x</b></form>" loses its bold text too, so there is
            // nothing below to visit.
            child.removeFromDocument();
        } else {
            // attributeNames() returns a separate list, so removing attributes does not disturb
            // the loop.
            for (const QString& name : child.attributeNames()) {
                const QString lower = name.toLower();
                bool keep = allowedAttributes().contains(lower);
                if (keep && (lower == QLatin1String("href") || lower == QLatin1String("src"))) {
                    keep = isAllowedAddress(lower, child.attribute(name));
                }
                if (!keep) {
                    child.removeAttribute(name);
                }
            }
            cleanChildren(child);
        }
        child = next;
    }
}
