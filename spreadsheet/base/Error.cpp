#include "spreadsheet/base/Error.h"

namespace spreadsheet {

QString Error::text() const
{
    const QString body = category ? category->text(categoryCode) : errorText(code);
    // A text with a place for its detail (names the user gave) shows it there, in its words.
    return detailInText() ? body.arg(detail) : body;
}

bool Error::detailInText() const
{
    return (category ? category->text(categoryCode) : errorText(code))
        .contains(QLatin1String("%1"));
}

QString Error::message() const
{
    // The detail is the developer's, in English: a refusal's user has no use for it.
    if (plain())
        return text();
    QString text = QStringLiteral("خطأ وقت التشغيل '%1':\n%2").arg(number()).arg(this->text());
    if (!detail.isEmpty() && !detailInText())
        text += QStringLiteral("\n(") + leftToRight(detail) + QLatin1Char(')');
    return text;
}

QString leftToRight(const QString &run)
{
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2066) + run + QChar(0x2069);
}

RuntimeError::RuntimeError(ErrorCode code, QString detail)
    : RuntimeError(Error{code, std::move(detail)})
{
}

RuntimeError::RuntimeError(Error error)
    : std::runtime_error(error.message().toStdString()), m_error(std::move(error))
{
}

} // namespace spreadsheet
