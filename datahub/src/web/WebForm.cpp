/*
 * Builds a body of key=value pairs joined by '&'. Values are percent-encoded, so an '&' inside one
 * becomes %26; keys go in as given and must need no encoding.
 */
#include "WebForm.h"

#include <QUrl>

WebForm& WebForm::add(const char* key, const QString& value)
{
    if (!m_body.isEmpty()) {
        m_body += '&';
    }
    m_body += key;
    m_body += '=';
    m_body += encodeValue(value);
    return *this;
}

WebForm& WebForm::add(const char* key, qint64 value)
{
    return add(key, QString::number(value));
}

QByteArray WebForm::encodedWithTrailingSeparator() const
{
    return m_body.isEmpty() ? m_body : m_body + '&';
}

QByteArray WebForm::encodeValue(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}
