#pragma once

#include "LangDispatcher.h"
#include "SuiteLocalizer.h"

#include "dbe/Database.h"

#include <QObject>
#include <QString>

// The module's data module: the single connection component "Data_Base" every query of
// the module runs on, the language dispatcher and the suite's localizer.
class TDataModule_Library : public QObject {
    Q_OBJECT

public:
    // pastaTraducao: folder searched for "traducaodevexpress.ini" (the executable's).
    explicit TDataModule_Library(QString pastaTraducao = pastaDoExecutavel());

    LangDispatcher siLangDispatcher_Main;
    dbe::Database Database1;
    SuiteLocalizer cxLocalizer;

    // Makes the company current in the database session.
    void SetEmpresa(double codigo_empresa);

    // Session set-up of an own connection: role, language settings, current company.
    void Database1AfterConnect(dbe::Database& Sender);
    // Loads the suite's translations when the file is present.
    void DataModuleCreate();

    static QString pastaDoExecutavel();

private:
    QString pastaTraducao_;
};

extern TDataModule_Library* DataModule_Library;
