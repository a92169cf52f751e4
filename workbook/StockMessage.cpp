#include "workbook/StockMessage.h"

QString stockMessageText(StockMessage message)
{
    switch (message) {
    case StockMessage::DataMissing:
        // The line break first is the message's own: the text sits on the box's second line.
        return QStringLiteral("\r\nيجب ادخال جميع البيانات");
    case StockMessage::OperationSucceeded:
        return QStringLiteral("تمت العملية بنجاح");
    case StockMessage::EditSucceeded:
        return QStringLiteral("تم التعديل بنجاح");
    }
    return {};
}
