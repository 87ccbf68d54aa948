#pragma once

#include "CommonUtilExport.h"

#include <QString>

#include <initializer_list>
#include <type_traits>
#include <utility>

namespace commonutil {

// One value put into a log line's message: a text, or a whole number written
// in decimal.
class COMMONUTIL_EXPORT LogArg
{
public:
    LogArg(const QString& text) : m_text(text), m_kind(Kind::Text) {}
    LogArg(QString&& text) : m_text(std::move(text)), m_kind(Kind::Text) {}
    template <typename Number, std::enable_if_t<std::is_integral_v<Number> &&
                                                     !std::is_same_v<Number, bool>,
                                                 int> = 0>
    LogArg(Number number)
    {
        if constexpr (std::is_signed_v<Number>) {
            m_signed = number;
            m_kind = Kind::Signed;
        } else {
            m_unsigned = number;
            m_kind = Kind::Unsigned;
        }
    }
    LogArg() = default;

    QString toString() const;

private:
    enum class Kind
    {
        Text,
        Signed,
        Unsigned,
    };
    QString m_text;
    union {
        qint64 m_signed = 0;
        quint64 m_unsigned;
    };
    Kind m_kind = Kind::Text;
};

// The most values one line's message takes.
constexpr int kMaxLogArgs = 9;

namespace detail {

// `pattern` with its placeholders "%1" to "%9" replaced by `args`, as
// LogBatch::add describes.
COMMONUTIL_EXPORT QString substituteLogArgs(const QString& pattern, const LogArg* args, int count);

} // namespace detail

// Lines for the topic log files of one handler run that logs a line per
// item (a user, an entry), all under one folder and from one source file.
// Each line is written as HttpDownLoadMgr::PrintLog writes it, and is in its
// file when add() returns; its message is `pattern` with its values put in
// by one pass.
class COMMONUTIL_EXPORT LogBatch
{
public:
    // Lines of the log files under `folder`, logged from `sourceFile`.
    LogBatch(const QString& folder, const QString& sourceFile);
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // Writes the line whose message is `pattern` with "%1" to "%9" replaced
    // in one pass by the values in order: a "%2" inside a value stays as it
    // is, a placeholder without a value stays in the text. At most
    // kMaxLogArgs values are taken.
    void add(const QString& fileName, int line, const QString& pattern,
             std::initializer_list<LogArg> args);

    // The same, with the values given one by one.
    template <typename... Values>
    void addValues(const QString& fileName, int line, const QString& pattern, Values&&... values)
    {
        static_assert(sizeof...(Values) <= kMaxLogArgs, "a line takes at most kMaxLogArgs values");
        if constexpr (sizeof...(Values) == 0) {
            write(fileName, line, detail::substituteLogArgs(pattern, nullptr, 0));
        } else {
            const LogArg args[] = {LogArg(std::forward<Values>(values))...};
            write(fileName, line,
                  detail::substituteLogArgs(pattern, args, static_cast<int>(sizeof...(Values))));
        }
    }

private:
    void write(const QString& fileName, int line, const QString& message);

    QString m_folder;
    QString m_sourceFile;
};

} // namespace commonutil
