// orvek-demo: creates a demo stock database.
//   orvek-demo --database sqlite:FILE|postgresql:CONNINFO [--movements N] [--seed S] [--force]
//   orvek-demo --setup [--movements N] [--seed S] [--force]

#include "Model.h"
#include "PostgresWriter.h"
#include "SqliteWriter.h"

#include "ConfiguracaoDemo.h"

#include "server_postgres/PostgresServer.h"
#include "server_sqlite/SqliteServer.h"

#include <core/Errors.h>
#include <core/Settings.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSettings>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

// Converts to the locale's encoding, as the messages hold accented letters.
void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

struct Target {
    bool sqlite;
    QString location;  // a file, or a conninfo (which may hold a password: never shown)
};

// Splits at the first matching prefix: sqlite:demo.db gives {true, "demo.db"}. A prefix with
// nothing after it is refused like an unknown one, and so is a prefix in capitals.
Target parseTarget(const QString& text)
{
    for (const auto& [prefix, sqlite] :
         {std::pair{QStringLiteral("sqlite:"), true}, std::pair{QStringLiteral("postgresql:"), false}})
        if (text.startsWith(prefix) && text.size() > prefix.size())
            return {sqlite, text.mid(prefix.size())};
    throw core::Error(QStringLiteral("Banco não suportado (use sqlite:ARQUIVO ou postgresql:CONEXAO)."));
}

// Takes the -wal and -shm companions along, since a log left beside a new database of the same
// name could be mistaken for its own. Files that don't exist are skipped; the first one that can't
// be removed stops the work.
void removeDatabase(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(path + suffix) && !QFile::remove(path + suffix))
            throw core::Error(QStringLiteral("Não foi possível remover %1.").arg(path + suffix));
}

// The user's own demo: settings with a fresh role password (when there are none) and the
// database they name. Both stay private: the database keeps the role's password hash.
QString prepareUserDemo()
{
    ::umask(077);
    // The umask holds for the whole process, so it also covers the database main creates later: a
    // file asked for with mode 0666 ends up 0600.
    const host::LugaresDaDemo demo = host::lugaresDaDemo();
    const QString settingsFile =
        qEnvironmentVariableIsSet("ORVEK_CONFIG") ? qEnvironmentVariable("ORVEK_CONFIG") : demo.configuracao;
    // An existing settings file is left as it is, password included.
    if (!QFileInfo::exists(settingsFile)) {
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        QString password;
        // Drawn from the system's random source and not from the --seed generator, whose output
        // anyone can repeat. 29 picks out of 36 characters give about 150 bits.
        for (int i = 0; i < 29; ++i)
            password += letters.at(QRandomGenerator::system()->bounded(letters.size()));
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("database/server"), QStringLiteral("sqlite:") + demo.banco);
        settings.setValue(QStringLiteral("database/role_password"), password);
        // Forces the write now, so that status() can report a failure; otherwise it would happen
        // unnoticed in the destructor.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw core::Error(
                QStringLiteral("Não foi possível gravar as configurações em %1.").arg(settingsFile));
        say(QStringLiteral("Configurações gravadas em %1.").arg(settingsFile));
    }
    // Whatever reads ORVEK_CONFIG later in this process gets the file chosen above, even if the
    // variable was unset at the start.
    qputenv("ORVEK_CONFIG", QFile::encodeName(settingsFile));
    // SQLite creates a file but not its missing directories.
    QDir().mkpath(QFileInfo(demo.banco).absolutePath());
    return demo.banco;
}

}  // namespace

// Checks the options, settles the target and password, creates the empty database, then has Model
// fill it through the matching writer. Exits with 0 when the database was made or --setup found
// one, 1 on a core::Error and 2 on wrong usage.
int main(int argc, char** argv)
{
    // Only the logos are drawn; no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    host::usaPastaDeExecucaoPrivada();
    // The constructor loads the platform plugin, so QT_QPA_PLATFORM has to be set before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria um banco de demonstração do estoque."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Banco a criar: sqlite:ARQUIVO ou postgresql:CONEXAO."),
                                      QStringLiteral("destino"));
    const QCommandLineOption movements(QStringLiteral("movements"),
                                       QStringLiteral("Quantidade de movimentos (20000)."),
                                       QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Semente dos dados (1)."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Substitui um banco existente."));
    const QCommandLineOption setup(
        QStringLiteral("setup"),
        QStringLiteral("Prepara o banco de demonstração do usuário e, se faltarem, as configurações."));
    parser.addOptions({database, movements, seed, force, setup});
    // Ends the program itself for --help, --version and unknown options.
    parser.process(app);

    bool movementsOk = false, seedOk = false;
    orvek::demo::Model::Options options;
    options.movements = parser.value(movements).toLongLong(&movementsOk);
    options.seed = parser.value(seed).toULongLong(&seedOk);
    // Equal isSet results mean both or neither of --database and --setup, while exactly one is
    // required. The number tests refuse --movements abc, which doesn't parse, and --movements 0,
    // which parses but is below 1.
    if (parser.isSet(database) == parser.isSet(setup) || !movementsOk || options.movements < 1 || !seedOk) {
        say(QStringLiteral(
            "uso: orvek-demo --database sqlite:ARQUIVO|postgresql:CONEXAO [--movements N] "
            "[--seed S] [--force]\n     orvek-demo --setup [--movements N] [--seed S] [--force]"));
        return 2;
    }

    try {
        Target target;
        if (parser.isSet(setup)) {
            target = {true, prepareUserDemo()};
            // Finding the database already there counts as success, so --setup can be repeated;
            // only --force goes on to replace it.
            if (QFileInfo::exists(target.location) && !parser.isSet(force)) {
                say(QStringLiteral("O banco de demonstração %1 já existe.").arg(target.location));
                return 0;
            }
        } else {
            target = parseTarget(parser.value(database));
        }
        // Read after prepareUserDemo, which may have only just written the password.
        const QString password =
            core::Settings(QStringLiteral("orvek")).value(QStringLiteral("database/role_password"));
        if (password.isEmpty())
            throw core::Error(QStringLiteral(
                "A senha da função de acesso não está configurada (database/role_password no arquivo de "
                "configuração ou ORVEK_DATABASE_ROLE_PASSWORD)."));
        // Tested before anything is created or removed, so a refused --force changes no database.
        if (parser.isSet(force) && !target.sqlite)
            throw core::Error(QStringLiteral("--force vale só para sqlite; use um banco PostgreSQL vazio."));

        QElapsedTimer timer;
        timer.start();
        // Declared outside the inner try so that its handler can still close the connection.
        std::unique_ptr<orvek::demo::Writer> writer;
        if (target.sqlite) {
            if (parser.isSet(force))
                removeDatabase(target.location);
            // Comes before any connection to the new file, as the ledger's triggers depend on the
            // registration while rows are inserted.
            orvek::server::registerSqliteServer();
            orvek::server::createSqliteDatabase(target.location, password);
        } else {
            orvek::server::createPostgresSchema(target.location, password);
        }
        qint64 rows = 0;
        // Creation stays outside this try on purpose: if it fails, for instance over a file
        // already at that path, the handler below does not run and removes nothing.
        try {
            if (target.sqlite)
                writer = std::make_unique<orvek::demo::SqliteWriter>(target.location);
            else
                writer = std::make_unique<orvek::demo::PostgresWriter>(target.location);
            // Model commits as its last step, so once this returns the rows are in the database.
            // The lambda borrows options, which outlives the call.
            rows = orvek::demo::Model(options).write(*writer, [&](qint64 done) {
                say(QStringLiteral("%1 de %2 movimentos...").arg(done).arg(options.movements));
            });
        } catch (...) {
            writer.reset();  // rolls the load back
            // Runs after the writer has closed the file. If the removal fails too, its error
            // reaches the outer handler in place of the original one.
            if (target.sqlite)
                removeDatabase(target.location);
            throw;
        }
        // Names the file for SQLite but only the product for PostgreSQL, keeping the conninfo out
        // of the output. The time includes creating the database: 12340 ms prints as 12.3 s.
        say(QStringLiteral("%1: %2 linhas (%3 movimentos) em %4 s")
                .arg(target.sqlite ? target.location : QStringLiteral("PostgreSQL"))
                .arg(rows)
                .arg(options.movements)
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        return 0;
    } catch (const core::Error& e) {
        say(QStringLiteral("orvek-demo: %1").arg(e.message()));
        return 1;
    }
}
