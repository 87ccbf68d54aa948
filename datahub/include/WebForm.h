#pragma once

#include "DataHubExport.h"

#include <QByteArray>
#include <QString>

// A form body (application/x-www-form-urlencoded) built from key/value
// pairs. Every value is percent-encoded (everything but letters, digits and
// "-._~"), so a value can never add fields of its own or break the body.
// Callers that hand form data to a web request object build it here.
class DATAHUB_EXPORT WebForm
{
public:
    WebForm& add(const char* key, const QString& value);
    WebForm& add(const char* key, qint64 value);

    // The pairs joined by "&", in the order they were added.
    QByteArray encoded() const { return m_body; }
    // The same with a "&" after the last pair (empty for no pairs).
    QByteArray encodedWithTrailingSeparator() const;

    // One value, percent-encoded from its UTF-8 bytes.
    static QByteArray encodeValue(const QString& value);

private:
    QByteArray m_body;
};
