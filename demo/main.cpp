// orvek-demo: creates a demo stock database.
//   orvek-demo --database sqlite:FILE [--movements N] [--seed S] [--force]

#include "Model.h"
#include "SqliteWriter.h"

#include "server_sqlite/SqliteServer.h"

#include <core/Errors.h>
#include <core/Settings.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QString sqlitePath(const QString& target)
{
    const QString prefix = QStringLiteral("sqlite:");
    if (!target.startsWith(prefix) || target.size() == prefix.size())
        throw core::Error(QStringLiteral("Banco não suportado: %1 (use sqlite:ARQUIVO).").arg(target));
    return target.mid(prefix.size());
}

void removeDatabase(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(path + suffix) && !QFile::remove(path + suffix))
            throw core::Error(QStringLiteral("Não foi possível remover %1.").arg(path + suffix));
}

}  // namespace

int main(int argc, char** argv)
{
    // Only the logos are drawn; no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria um banco de demonstração do estoque."));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Banco a criar: sqlite:ARQUIVO."),
                                      QStringLiteral("destino"));
    const QCommandLineOption movements(QStringLiteral("movements"), QStringLiteral("Quantidade de movimentos (20000)."),
                                       QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Semente dos dados (1)."), QStringLiteral("S"),
                                  QStringLiteral("1"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Substitui um banco existente."));
    parser.addOptions({database, movements, seed, force});
    parser.process(app);

    bool movementsOk = false, seedOk = false;
    orvek::demo::Model::Options options;
    options.movements = parser.value(movements).toLongLong(&movementsOk);
    options.seed = parser.value(seed).toULongLong(&seedOk);
    if (!parser.isSet(database) || !movementsOk || options.movements < 1 || !seedOk) {
        say(QStringLiteral("uso: orvek-demo --database sqlite:ARQUIVO [--movements N] [--seed S] [--force]"));
        return 2;
    }

    try {
        const QString path = sqlitePath(parser.value(database));
        const QString password = core::Settings(QStringLiteral("orvek")).value(QStringLiteral("database/role_password"));
        if (password.isEmpty())
            throw core::Error(QStringLiteral(
                "A senha da função de acesso não está configurada (database/role_password no arquivo de "
                "configuração ou ORVEK_DATABASE_ROLE_PASSWORD)."));
        if (parser.isSet(force))
            removeDatabase(path);

        QElapsedTimer timer;
        timer.start();
        orvek::server::registerSqliteServer();
        orvek::server::createSqliteDatabase(path, password);
        qint64 rows = 0;
        try {
            orvek::demo::SqliteWriter writer(path);
            rows = orvek::demo::Model(options).write(writer, [&](qint64 done) {
                say(QStringLiteral("%1 de %2 movimentos...").arg(done).arg(options.movements));
            });
        } catch (...) {
            removeDatabase(path);
            throw;
        }
        say(QStringLiteral("%1: %2 linhas (%3 movimentos) em %4 s")
                .arg(path)
                .arg(rows)
                .arg(options.movements)
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        return 0;
    } catch (const core::Error& e) {
        say(QStringLiteral("orvek-demo: %1").arg(e.message()));
        return 1;
    }
}
