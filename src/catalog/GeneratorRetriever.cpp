#include "catalog/GeneratorRetriever.h"

#include "catalog/BatchRows.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/FirebirdError.h"
#include "catalog/Metadata.h"
#include "catalog/RowMapping.h"

namespace velloran::catalog {

namespace {

// Every generator's start and step, identity columns' included: generators are few beside
// the columns, and one statement serves the run.
constexpr const char* kGeneratorStepsSql =
    "select RDB$GENERATOR_NAME as GENERATOR_NAME, RDB$INITIAL_VALUE as INITIAL_VALUE,"
    " RDB$GENERATOR_INCREMENT as GENERATOR_INCREMENT from RDB$GENERATORS";
// The same with each generator's schema (Firebird 6).
constexpr const char* kGeneratorStepsSchemaSql =
    "select RDB$GENERATOR_NAME as GENERATOR_NAME, RDB$INITIAL_VALUE as INITIAL_VALUE,"
    " RDB$GENERATOR_INCREMENT as GENERATOR_INCREMENT, RDB$SCHEMA_NAME as SCHEMA_NAME"
    " from RDB$GENERATORS";

// A generator's name cannot be bound; an increment of 0 reads without changing it.
constexpr const char* kGeneratorValueSql =
    "select gen_id(%1, 0) as CURRENT_VALUE from RDB$DATABASE";

// The same through one prepared block that builds the statement from the name written
// as an identifier: a statement per name would stay in the connection's statement
// cache (some 20 KB each). A dialect 1 database refuses the block (no BIGINT there).
constexpr const char* kGeneratorBlockSql = R"(
execute block (GENERATOR varchar(1000) = ?) returns (CURRENT_VALUE bigint) as
begin
  execute statement 'select gen_id(' || :GENERATOR || ', 0) from RDB$DATABASE'
    into :CURRENT_VALUE;
  suspend;
end)";

// kGeneratorBlockSql for kInListNames generators at once: the server builds one
// statement for all of them where it built one per generator (25 us each).
const QString& GeneratorsBlockSql() {
    static const QString kSql = [] {
        QStringList inputs, outputs, values, into;
        for (int i = 0; i < kInListNames; ++i) {
            inputs << QStringLiteral("G%1 varchar(1000) = ?").arg(i);
            outputs << QStringLiteral("V%1 bigint").arg(i);
            values << QStringLiteral("gen_id(' || :G%1 || ', 0)").arg(i);
            into << QStringLiteral(":V%1").arg(i);
        }
        return QStringLiteral(
                   "execute block (%1) returns (%2) as\nbegin\n"
                   "  execute statement 'select %3 from RDB$DATABASE'\n"
                   "    into %4;\n  suspend;\nend")
            .arg(inputs.join(QLatin1String(", ")), outputs.join(QLatin1String(", ")),
                 values.join(QLatin1String(", ")), into.join(QLatin1String(", ")));
    }();
    return kSql;
}

// The generators whose names lie between two names, each read as kGeneratorBlockSql reads
// one: over a server, one statement and its rows for a whole range of them. A generator the
// server will not read gives no value, as a statement of its own would.
constexpr const char* kGeneratorRangeSql = R"(
execute block (LOW varchar(252) character set UNICODE_FSS = ?,
               HIGH varchar(252) character set UNICODE_FSS = ?)
returns (GENERATOR_NAME varchar(252) character set OCTETS, CURRENT_VALUE bigint) as
  declare NAME type of column RDB$GENERATORS.RDB$GENERATOR_NAME;
begin
  for select RDB$GENERATOR_NAME from RDB$GENERATORS
      where RDB$GENERATOR_NAME between :LOW and :HIGH into :NAME do
  begin
    GENERATOR_NAME = cast(NAME as varchar(252) character set OCTETS);
    CURRENT_VALUE = null;
    begin
      execute statement 'select gen_id("' || replace(trim(trailing from NAME), '"', '""')
        || '", 0) from RDB$DATABASE' into :CURRENT_VALUE;
      when any do CURRENT_VALUE = null;
    end
    suspend;
  end
end)";

}  // namespace

QHash<QString, std::optional<qint64>> GeneratorRetriever::readRange(const QString& low,
                                                                   const QString& high) {
    const QueryResult result = m_db.query(QLatin1String(kGeneratorRangeSql), {low, high}, 3);
    QHash<QString, std::optional<qint64>> values;
    for (size_t r = 0; r < result.rows.size(); ++r) {
        const QVariant value = result.value(r, QLatin1String("CURRENT_VALUE"));
        values.insert(NameOf(result, r, "GENERATOR_NAME"),
                      value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt);
    }
    return values;
}

std::optional<qint64> GeneratorRetriever::readValue(const QString& name, const QString& schema) {
    const QString identifier = QualifiedIdentifier(schema, name, m_catalogue.reservedWords());
    if (m_generatorBlock) {
        if (const auto value = read(QLatin1String(kGeneratorBlockSql), {identifier})) return value;
    }
    const auto value = read(QString::fromLatin1(kGeneratorValueSql).arg(identifier), {});
    // The block failed where the plain statement did not: it cannot serve this database.
    if (value) m_generatorBlock = false;
    return value;
}

void GeneratorRetriever::readBlock(const QStringList& names, qsizetype from,
                                   QHash<QString, std::optional<qint64>>& values) {
    const QStringList block = InList(names, from);
    if (m_generatorBlock) {
        QStringList identifiers;
        for (const QString& name : block)
            identifiers << SqlIdentifier(name, m_catalogue.reservedWords());
        try {
            const QueryResult result = m_db.query(GeneratorsBlockSql(), identifiers, 3);
            if (!result.isEmpty()) {
                for (int i = 0; i < block.size(); ++i)
                    values.insert(block[i], result.integer(0, QStringLiteral("V%1").arg(i)));
                return;
            }
        } catch (const FirebirdError&) {
        }
    }
    for (const QString& name : names.mid(from, kInListNames)) values.insert(name, readValue(name));
}

QHash<QString, SequenceSteps> GeneratorRetriever::readSteps() {
    QHash<QString, SequenceSteps> steps;
    if (!m_catalogue.firebird3()) return steps;
    const bool schemas = m_catalogue.schemas();
    const QueryResult result =
        m_db.query(QLatin1String(schemas ? kGeneratorStepsSchemaSql : kGeneratorStepsSql));
    for (size_t r = 0; r < result.rows.size(); ++r) {
        SequenceSteps s;
        const QVariant start = result.value(r, QStringLiteral("INITIAL_VALUE"));
        const QVariant increment = result.value(r, QStringLiteral("GENERATOR_INCREMENT"));
        if (start.isValid()) s.start = start.toLongLong();
        if (increment.isValid()) s.increment = increment.toLongLong();
        const QString name = NameOf(result, r, "GENERATOR_NAME");
        const QString schema = schemas ? NameOf(result, r, "SCHEMA_NAME") : QString();
        // By SCHEMA.NAME where the database has schemas; PUBLIC's also by name alone, for a
        // run that names no schema.
        if (!schema.isEmpty()) steps.insert(QualifiedName(schema, name), s);
        if (schema.isEmpty() || schema == QLatin1String("PUBLIC")) steps.insert(name, s);
    }
    return steps;
}

std::optional<qint64> GeneratorRetriever::read(const QString& sql, const QStringList& params) {
    try {
        const QueryResult result = m_db.query(sql, params, 3);
        if (result.isEmpty()) return std::nullopt;
        return result.integer(0, QStringLiteral("CURRENT_VALUE"));
    } catch (const FirebirdError&) {
        // No such generator, or a name the server cannot take: no value to show.
        return std::nullopt;
    }
}

}  // namespace velloran::catalog
