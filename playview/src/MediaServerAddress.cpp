/*
 * Accepts ports 1 to 65535 with a dotted IPv4 address; counting three dots rejects shortened forms
 * such as 127.1.
 */
#include "MediaServerAddress.h"

#include <QHostAddress>

namespace playview {

bool isMediaServerAddress(const QString& address, int port)
{
    QHostAddress host;
    return port >= 1 && port <= 65535 && host.setAddress(address) &&
           host.protocol() == QAbstractSocket::IPv4Protocol && address.count(QLatin1Char('.')) == 3;
}

} // namespace playview
