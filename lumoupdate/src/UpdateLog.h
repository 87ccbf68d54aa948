#pragma once

#include <QString>

// The update program's log: one line per step, appended to the update log of
// the client ("log/update.txt" in the bin folder) in the form every log of
// the client uses: "(yyyy-MM-dd hh:mm:ss ddd) File:(lumoupdate) Line:(n) text"
// and CR LF. A line that cannot be written is lost; the update goes on.
class UpdateLog
{
public:
    explicit UpdateLog(QString file);

    void write(const QString& message, int line) const;
    QString file() const { return m_file; }

private:
    QString m_file;
};
