/*
 * Computes the value of an arithmetic expression over named numbers by recursive descent, working
 * out the result while reading, with no tree in between. Control runs from sum() through product()
 * and unary() to primary(), so each level binds tighter than the one before, and a bracket or
 * function argument starts again at sum(). All levels share one read position and one success
 * flag. A number comes back even on failure, so callers must look at ok first.
 */
#include "Expression.h"

#include <algorithm>
#include <cmath>

namespace {

class Parser
{
public:
    Parser(const QString& text, const QHash<QString, double>& names)
        : m_text(text), m_names(names)
    {
    }

    // Good for one call per object, since the position is not rewound. Text left over is a
    // failure: "2 3" stops after the 2 and sets ok to false.
    double parse(bool* ok)
    {
        const double value = sum();
        skipSpace();
        *ok = m_ok && m_pos == m_text.size();
        return value;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Consumes the character only on a match; otherwise it stays for the next caller to try.
    // Spaces before it are skipped either way.
    bool take(QChar c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    double sum()
    {
        // Looping instead of recursing on the right keeps subtraction left to right: 7-2-1 is
        // (7-2)-1 = 4, not 6.
        double value = product();
        for (;;) {
            if (take('+'))
                value += product();
            else if (take('-'))
                value -= product();
            else
                return value;
        }
    }

    double product()
    {
        double value = unary();
        for (;;) {
            if (take('*')) {
                value *= unary();
            } else if (take('/')) {
                const double divisor = unary();
                // Dividing by zero gives 0 and does not count as an error, which keeps infinities
                // out of the result.
                value = divisor == 0 ? 0 : value / divisor;
            } else {
                return value;
            }
        }
    }

    double unary()
    {
        // Calls itself, so "--3" is 3; product() reads its right operand through here, so "2*-3"
        // is -6.
        if (take('-'))
            return -unary();
        return primary();
    }

    double primary()
    {
        skipSpace();
        if (take('(')) {
            const double value = sum();
            if (!take(')'))
                m_ok = false;
            return value;
        }
        const int start = m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.')) {
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.'))
                ++m_pos;
            return m_text.mid(start, m_pos - start).toDouble(&m_ok);
        }
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == '_'))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        if (name.isEmpty()) {
            m_ok = false;
            return 0;
        }
        // Built-in names are tested before m_names, so a value named "sin", "min" or "pi" cannot
        // be reached. Angles are in radians: sin(2*pi*t) with t = 0.25 is 1.
        if (name == QLatin1String("sin") || name == QLatin1String("cos") ||
            name == QLatin1String("abs")) {
            if (!take('(')) {
                m_ok = false;
                return 0;
            }
            const double arg = sum();
            if (!take(')'))
                m_ok = false;
            if (name == QLatin1String("sin"))
                return std::sin(arg);
            if (name == QLatin1String("cos"))
                return std::cos(arg);
            return std::fabs(arg);
        }
        if (name == QLatin1String("min") || name == QLatin1String("max")) {
            if (!take('(')) {
                m_ok = false;
                return 0;
            }
            // The arguments are read in separate statements because each call moves the shared
            // position; inside one call expression their order would not be fixed.
            const double a = sum();
            if (!take(','))
                m_ok = false;
            const double b = sum();
            if (!take(')'))
                m_ok = false;
            return name == QLatin1String("min") ? std::min(a, b) : std::max(a, b);
        }
        if (name == QLatin1String("pi"))
            return M_PI;
        // The art compiler passes only parameters that parse as numbers, plus frame and t, so
        // naming a text parameter ends here as unknown.
        const auto it = m_names.constFind(name);
        if (it == m_names.constEnd()) {
            m_ok = false;
            return 0;
        }
        return it.value();
    }

    // Held by reference: the text and the table must outlive the parser, as they do in
    // evaluateExpression().
    const QString& m_text;
    const QHash<QString, double>& m_names;
    int m_pos = 0;
    bool m_ok = true;
};

} // namespace

double evaluateExpression(const QString& text, const QHash<QString, double>& names, bool* ok)
{
    Parser parser(text, names);
    return parser.parse(ok);
}
