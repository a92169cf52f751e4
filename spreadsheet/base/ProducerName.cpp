/*
 * Names the producer: the organization name the application set, or else the application's own
 * name.
 */
#include "spreadsheet/base/ProducerName.h"

#include <QCoreApplication>

namespace spreadsheet {

QString producerName()
{
    const QString organization = QCoreApplication::organizationName();
    return organization.isEmpty() ? QCoreApplication::applicationName() : organization;
}

} // namespace spreadsheet
