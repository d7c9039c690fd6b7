#include "ui/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace trevnik::ui::qt {

bool installQtTranslations(std::string_view language)
{
    if (language.empty())
        return false;
    // The application owns it, so that it lives as long as the texts it gives.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qtbase_pt_BR" is looked for, then "qtbase_pt".
    const QString name = QStringLiteral("qtbase_") + QString::fromUtf8(language.data(), qsizetype(language.size()));
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace trevnik::ui::qt
