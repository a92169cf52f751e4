#include "spreadsheet/base/Error.h"

namespace spreadsheet {

QString Error::message() const
{
    QString body = category ? category->text(categoryCode) : errorText(code);
    // A text with a place for its detail (names the user gave) shows it there, in its words.
    const bool detailInText = body.contains(QLatin1String("%1"));
    if (detailInText)
        body = body.arg(detail);
    QString text = QStringLiteral("خطأ وقت التشغيل '%1':\n%2").arg(number()).arg(body);
    if (!detail.isEmpty() && !detailInText)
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
