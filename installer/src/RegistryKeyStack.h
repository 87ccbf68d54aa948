#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

// Reads machine settings the way the installer reads its defaults: a root
// (a settings file) and a stack of at most 30 open keys (groups of that
// file), the last one opened being the current key. Key paths may use '\\'
// or '/'.
class RegistryKeyStack
{
public:
    static constexpr int kMaxDepth = 30;

    explicit RegistryKeyStack(const QString& rootFile);

    // Opens `subKey` below the current key (the root when none is open);
    // false when it does not exist or 30 keys are open.
    bool Open(const QString& subKey);
    // Reads a string value of the current key, else the default value of a
    // sub-key of that name ("name/Default"). A value that does not fit a
    // buffer of `bufferBytes` bytes as UTF-16 with its terminator is not read.
    bool ReadString(const QString& name, QString* value, int bufferBytes);
    // Closes the current key; false when none is open.
    bool Close();
    int Depth() const { return m_keys.size(); }

private:
    QString path(const QString& name) const;
    bool readValue(const QString& key, QString* value, int bufferBytes);

    QSettings m_settings;
    QStringList m_keys;
};
