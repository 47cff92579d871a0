/*
 * Supplies default Connection behaviour, a process-wide table of drivers and the parser for target
 * texts. Target::parse() yields the driver name that driver() looks up and the server name to
 * connect with. The table is created on first use, already holding both built-in drivers.
 */
#include "dbe/Driver.h"

#include "Drivers.h"
#include "core/Errors.h"

#include <vector>

namespace dbe {

void Connection::executeTogether(const std::vector<Statement*>& statements)
{
    // A failure resets the whole list, not just the statement that raised: if the second of three
    // fails, the finished first and the unstarted third are reset too.
    try {
        for (Statement* s : statements)
            s->execute();
    } catch (...) {
        for (Statement* s : statements)
            s->reset();
        throw;
    }
}

void Connection::setProgressHandler(ProgressHandler) {}

namespace {

class Registry {
public:
    Registry()
    {
        drivers_.push_back(makeSqliteDriver());
        drivers_.push_back(makePostgresDriver());
    }

    Driver* find(const QString& name) const
    {
        for (const auto& d : drivers_)
            if (d->name().compare(name, Qt::CaseInsensitive) == 0)
                return d.get();
        return nullptr;
    }

    void add(std::unique_ptr<Driver> driver)
    {
        for (auto& d : drivers_)
            if (d->name().compare(driver->name(), Qt::CaseInsensitive) == 0) {
                // Replacing destroys the old driver, so references that driver() returned for it
                // end here.
                d = std::move(driver);
                return;
            }
        drivers_.push_back(std::move(driver));
    }

private:
    std::vector<std::unique_ptr<Driver>> drivers_;
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

Driver& driver(const QString& name)
{
    if (Driver* d = registry().find(name))
        return *d;
    throw core::DatabaseError(QStringLiteral("Driver desconhecido: %1").arg(name));
}

void registerDriver(std::unique_ptr<Driver> driver)
{
    registry().add(std::move(driver));
}

Target Target::parse(const QString& spec)
{
    const qsizetype colon = spec.indexOf(u':');
    // Only the first colon splits: "sqlite:C:/a.db" gives "sqlite" and "C:/a.db". Without a colon
    // the scheme is empty and the error below is raised.
    const QString scheme = colon < 0 ? QString() : spec.left(colon);
    const QString rest = colon < 0 ? QString() : spec.mid(colon + 1);
    if (scheme.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("SQLITE"), rest};
    if (scheme.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("POSTGRESQL"), rest};
    // The target is not echoed: a connection string may carry a password.
    throw core::Error(
        QStringLiteral("Servidor de banco de dados inválido: use sqlite:ARQUIVO ou postgresql:CONEXAO"));
}

}  // namespace dbe
