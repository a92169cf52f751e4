#pragma once

#include <QValidator>

// A box's text goes to a cell, which holds no more than kMaxTextLength UTF-16 units: an edit
// that would make it longer is refused whole (the box keeps what it had and says inputRejected),
// where the box's own maximum length would cut it silently, perhaps between the two halves of
// a character.
class CellTextValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};
