#include "forms/Appearance.h"

#include "forms/ButtonTexts.h"
#include "forms/DesignFont.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

static void initResources()
{
    // The pictures live in a static library, whose resources are not registered by themselves.
    Q_INIT_RESOURCE(resources);
}

void Appearance::apply(QApplication &app)
{
    initResources();
    app.setApplicationName(QStringLiteral("makhzan"));
    app.setOrganizationName(QStringLiteral("Makhzan"));
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
        app.setStyle(style);
    app.setLayoutDirection(Qt::RightToLeft);
    app.setFont(DesignFont::userInterface());
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ar"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
    // Installed last, so it is asked first.
    app.installTranslator(new ButtonTexts(&app));
}
