#pragma once

#include "CommonUtilExport.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace commonutil {

namespace detail {
struct DeferredLines;
}

// One value put into a log line's message: a text, or a whole number written
// in decimal. A number is turned into text by the log writer thread.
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

// Lines for the topic log files, handed to the log writer all at once: a
// handler that logs a line per item pays one hand-over per batch instead of
// one per line, and each message is put together on the writer thread. The
// lines are written exactly as HttpDownLoadMgr::PrintLog writes them, in the
// order they were added, each stamped with the time of its add() and placed
// under the current folder at the first add() (for a relative folder).
// Submitted when the batch ends, or earlier with submit().
class COMMONUTIL_EXPORT LogBatch
{
public:
    // Lines of the log files under `folder`, logged from `sourceFile`.
    LogBatch(const QString& folder, const QString& sourceFile);
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // Adds the line whose message is `pattern` with "%1" to "%9" replaced in
    // one pass by the values in order: a "%2" inside a value stays as it is,
    // a placeholder without a value stays in the text. At most kMaxLogArgs
    // values are taken.
    void add(const QString& fileName, int line, const QString& pattern,
             std::initializer_list<LogArg> args);

    // The same, with the values taken as they are given: each goes straight
    // into the line, so that a text is shared once with the line, not first
    // with a list of values that is then copied (each share of a text is an
    // atomic count, which a handler logging a line per item pays per line).
    template <typename... Values>
    void addValues(const QString& fileName, int line, const QString& pattern, Values&&... values)
    {
        static_assert(sizeof...(Values) <= kMaxLogArgs, "a line takes at most kMaxLogArgs values");
        LogArg* args = addLine(fileName, line, pattern, static_cast<int>(sizeof...(Values)));
        int at = 0;
        ((args[at++] = LogArg(std::forward<Values>(values))), ...);
        (void)args;
        (void)at;
    }

    // Room for this many lines without growing.
    void reserve(int lines);

    // Hands the lines added so far to the writer thread.
    void submit();

private:
    void start();
    void reserveStore();
    // Adds a line that takes `argCount` values; returns where they go (valid
    // until the next line is added).
    LogArg* addLine(const QString& fileName, int line, const QString& pattern, int argCount);

    QString m_folder;
    QString m_sourceFile;
    std::size_t m_reserved = 0;
    std::unique_ptr<detail::DeferredLines> m_lines;
};

namespace detail {

// `pattern` with its placeholders "%1" to "%9" replaced by `args`, as
// LogBatch::add describes.
COMMONUTIL_EXPORT QString substituteLogArgs(const QString& pattern, const LogArg* args, int count);

} // namespace detail

} // namespace commonutil
