#pragma once

#include "catalog/Metadata.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

namespace velloran::catalog {

class CatalogueProbe;
class FirebirdConnection;

// GeneratorRetriever reads generators' current values without changing them, one at a time
// or a block of them in one statement; on the run's thread or on the one reading ahead.
class GeneratorRetriever {
public:
    GeneratorRetriever(FirebirdConnection& db, CatalogueProbe& catalogue)
        : m_db(db), m_catalogue(catalogue) {}
    // The generator's value; nullopt when unreadable.
    std::optional<qint64> readValue(const QString& name, const QString& schema = {});
    // Reads the values of the generators names[from...] (a block of kInListNames, or the
    // rest) into values. A block the server refuses (a name it does not know) is read one
    // generator at a time, as are the blocks of a server that refuses the block statement.
    void readBlock(const QStringList& names, qsizetype from,
                   QHash<QString, std::optional<qint64>>& values);

    // The values of the generators whose names lie between low and high, by name, in one
    // statement; throws FirebirdError where the server refuses it (a dialect 1 database).
    QHash<QString, std::optional<qint64>> readRange(const QString& low, const QString& high);
    // The start value and step of every generator, by name (none before Firebird 3).
    QHash<QString, SequenceSteps> readSteps();

private:
    std::optional<qint64> read(const QString& sql, const QStringList& params);

    FirebirdConnection& m_db;
    CatalogueProbe& m_catalogue;
    // Cleared, on either thread, when the block cannot serve this database.
    std::atomic<bool> m_generatorBlock{true};
};

}  // namespace velloran::catalog
