/*
 * Answers only QPlatformTheme's "OK" itself; an empty result for any other text lets Qt ask the
 * next translator.
 */
#include "forms/ButtonTexts.h"

#include <cstring>

QString ButtonTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (context && sourceText && std::strcmp(context, "QPlatformTheme") == 0 &&
        std::strcmp(sourceText, "OK") == 0)
        return QStringLiteral("موافق");
    return {};
}
