#pragma once

#include "spreadsheet/base/ErrorCode.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>

namespace spreadsheet {

// The failures of a program built on the component, in a list of its own: the program gives each
// one number and one Arabic text, and the component carries them as it carries its own codes.
struct ErrorCategory
{
    int (*number)(int code);
    QString (*text)(int code);
    bool (*plain)(int code); // as isPlainRefusal() for the component's codes
};

// A failure: its code and, for the developer, a detail (an OS message, a part name). The detail
// never holds a password or cell contents.
struct Error
{
    Error() = default;
    Error(ErrorCode errorCode, QString errorDetail = {})
        : code(errorCode), detail(std::move(errorDetail))
    {
    }
    // One of a program's own failures.
    Error(const ErrorCategory &list, int listCode, QString errorDetail = {})
        : code(ErrorCode::Program), detail(std::move(errorDetail)), category(&list),
          categoryCode(listCode)
    {
    }

    ErrorCode code = ErrorCode::None;
    QString detail;
    // With ErrorCode::Program: whose list, and the code in it.
    const ErrorCategory *category = nullptr;
    int categoryCode = 0;

    bool is(const ErrorCategory &list, int listCode) const
    {
        return category == &list && categoryCode == listCode;
    }
    int number() const { return category ? category->number(categoryCode) : errorNumber(code); }
    // The Arabic text of the code alone.
    QString text() const;
    bool detailInText() const;
    bool plain() const { return category ? category->plain(categoryCode) : isPlainRefusal(code); }
    // What the user is shown: a plain refusal's text alone; otherwise the run-time error
    // message, number and Arabic text (and detail when given).
    QString message() const;
};

// A file whose contents are broken, with what was found wrong.
inline Error damagedFile(QString detail)
{
    return Error{ErrorCode::DamagedFile, std::move(detail)};
}

// A left-to-right run (a path, a file name, an OS message) isolated for right-to-left text, so
// that its slashes and dots stay where they belong: "(tmp/dir/zovil.dat/)" otherwise.
QString leftToRight(const QString &run);

// A run-time error raised by an object-model operation (Range, VLookup, a value conversion),
// as a spreadsheet automation call raises one in its caller.
class RuntimeError : public std::runtime_error
{
public:
    explicit RuntimeError(ErrorCode code, QString detail = {});
    explicit RuntimeError(Error error);
    const Error &error() const { return m_error; }
    ErrorCode code() const { return m_error.code; }

private:
    Error m_error;
};

// The outcome of an operation on the save path and on file access.
class [[nodiscard]] Status
{
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}
    Status(ErrorCode code, QString detail = {}) : m_error{code, std::move(detail)} {}
    bool ok() const { return m_error.code == ErrorCode::None; }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return m_error; }

private:
    Error m_error;
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}
    Result(ErrorCode code, QString detail = {}) : m_error{code, std::move(detail)} {}
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const Error &error() const { return m_error; }
    Status status() const { return ok() ? Status() : Status(m_error); }

private:
    std::optional<T> m_value;
    Error m_error;
};

} // namespace spreadsheet
