#include "RegistryKeyStack.h"

RegistryKeyStack::RegistryKeyStack(const QString& rootFile)
    : m_settings(rootFile, QSettings::IniFormat)
{
    // A text file of this machine is UTF-8; without a codec a folder with
    // Chinese letters written into it by hand would be read as Latin-1.
    // Values the settings class wrote itself are escaped and read either way.
    m_settings.setIniCodec("UTF-8");
}

QString RegistryKeyStack::path(const QString& name) const
{
    QString clean = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (clean.startsWith(QLatin1Char('/'))) {
        clean.remove(0, 1);
    }
    return m_keys.isEmpty() ? clean : m_keys.last() + QLatin1Char('/') + clean;
}

bool RegistryKeyStack::Open(const QString& subKey)
{
    if (m_keys.size() >= kMaxDepth || subKey.isEmpty()) {
        return false;
    }
    const QString key = path(subKey);
    m_settings.beginGroup(key);
    const bool exists = !m_settings.allKeys().isEmpty();
    m_settings.endGroup();
    if (!exists) {
        return false;
    }
    m_keys.append(key);
    return true;
}

bool RegistryKeyStack::readValue(const QString& key, QString* value, int bufferBytes)
{
    const QVariant stored = m_settings.value(key);
    // Only a plain string counts (a list of values is something else).
    if (stored.userType() != QMetaType::QString) {
        return false;
    }
    const QString text = stored.toString();
    if ((text.size() + 1) * 2 > bufferBytes) {
        return false;
    }
    *value = text;
    return true;
}

bool RegistryKeyStack::ReadString(const QString& name, QString* value, int bufferBytes)
{
    const QString key = path(name);
    return readValue(key, value, bufferBytes) ||
           readValue(key + QLatin1String("/Default"), value, bufferBytes);
}

bool RegistryKeyStack::Close()
{
    if (m_keys.isEmpty()) {
        return false;
    }
    m_keys.removeLast();
    return true;
}
