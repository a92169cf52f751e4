#pragma once

#include <QTranslator>

// Our wording of the standard button texts where it differs from Qt's Arabic translation, which
// it takes precedence over: the OK of every message box reads "موافق".
class ButtonTexts : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
};
