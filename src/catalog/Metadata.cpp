#include "catalog/Metadata.h"

#include "catalog/BatchRows.h"
#include "catalog/CatalogText.h"
#include "catalog/DomainRetriever.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/GeneratorRetriever.h"
#include "catalog/ObjectKinds.h"
#include "catalog/ProcedureRetriever.h"
#include "catalog/RowMapping.h"
#include "catalog/TableRetriever.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>

namespace velloran::catalog {

namespace {

// FirebirdCatalogReader answers from the retrievers of each kind, and reads the objects after
// the tables ahead on a thread of its own.
class FirebirdCatalogReader : public CatalogReader {
public:
    FirebirdCatalogReader(FirebirdConnection& db, CatalogueLevel level)
        : m_db(db),
          m_catalogue(db, level),
          m_tables(db, m_catalogue),
          m_procedures(db, m_catalogue),
          m_domains(db),
          m_generators(db, m_catalogue) {}

    ~FirebirdCatalogReader() override {
        dropObjects();
        m_tables.dropPending();
    }

    std::vector<ColumnRow> tableColumns(const QString& table) override {
        return m_tables.tableColumns(table);
    }

    bool isView(const QString& relation) override { return m_tables.isView(relation); }

    std::vector<IndexRow> indices(const QString& table) override { return m_tables.indices(table); }

    QStringList indexColumns(const QString& index, const QString& table) override {
        return m_tables.indexColumns(index, table);
    }

    std::vector<ForeignKeyRow> foreignKeys(const QString& table) override {
        return m_tables.foreignKeys(table);
    }

    std::vector<ForeignKeyColumnRow> foreignKeyColumns(const QString& constraint,
                                                       const QString& table) override {
        return m_tables.foreignKeyColumns(constraint, table);
    }

    QStringList primaryKeyColumns(const QString& table) override {
        return m_tables.primaryKeyColumns(table);
    }

    QString columnDomain(const QString& table, const QString& column) override {
        return m_tables.columnDomain(table, column);
    }

    std::optional<QString> columnDescription(const QString& table, const QString& column) override {
        return m_tables.columnDescription(table, column);
    }

    std::vector<TriggerRow> tableTriggers(const QString& table) override {
        return m_tables.tableTriggers(table);
    }

    std::vector<CheckRow> tableChecks(const QString& table) override {
        return m_tables.tableChecks(table);
    }

    std::optional<QString> viewSource(const QString& relation) override {
        return m_tables.viewSource(relation);
    }

    void setTableNeeds(TableNeeds needs) override { m_tables.setTableNeeds(needs); }

    void readAhead(const QStringList& tables) override { m_tables.readAhead(tables); }

    void readAheadLater(const QStringList& tables) override { m_tables.readAheadLater(tables); }

    std::vector<ParamRow> procedureParams(const QString& procedure) override {
        return m_procedures.procedureParams(procedure,
                                            answerAhead(&ObjectsAhead::procedures, procedure));
    }

    std::optional<QString> parameterDescription(const QString& procedure,
                                                const QString& parameter) override {
        return m_procedures.parameterDescription(procedure, parameter);
    }

    DomainRow domain(const QString& name) override { return m_domains.domain(name); }

    void readDomainsAhead(const QStringList& domains) override { m_domains.readAhead(domains); }

    std::optional<qint64> generatorValue(const QString& name) override {
        if (auto ahead = answerAhead(&ObjectsAhead::generators, name)) return *ahead;
        return m_generators.readValue(name, m_schema);
    }

    std::optional<bool> sqlSecurity(Kind kind, const QString& package,
                                    const QString& name) override {
        return securities().value(SecurityKey(kind, package, name, m_schema));
    }

    std::optional<bool> databaseSqlSecurity() override {
        return securities().value(SecurityKey(Kind::Domain, QString(), QString()));
    }

    SequenceSteps sequenceSteps(const QString& generator) override {
        std::lock_guard<std::mutex> lock(m_stepsMutex);
        if (!m_steps) m_steps = m_generators.readSteps();
        return m_steps->value(m_schema.isEmpty() ? generator : QualifiedName(m_schema, generator));
    }

    TriggerRow trigger(const QString& name) override {
        if (auto ahead = answerAhead(&ObjectsAhead::triggers, name)) return std::move(*ahead);
        return ReadTrigger(m_db, name, m_schema);
    }

    RoutineRow routine(const QString& package, const QString& name, bool isFunction) override {
        if (package.isEmpty() && isFunction) {
            if (auto ahead = answerAhead(&ObjectsAhead::functions, name)) return std::move(*ahead);
        }
        if (!package.isEmpty() && package == m_packageRead) {
            for (auto it = m_packageRoutines.begin(); it != m_packageRoutines.end(); ++it) {
                if (it->name == name && it->isFunction == isFunction) {
                    RoutineRow row = std::move(*it);
                    m_packageRoutines.erase(it);
                    return row;
                }
            }
        }
        return ReadRoutine(m_db, package, name, isFunction, !m_catalogue.firebird3(), m_schema);
    }

    PackageRow package(const QString& name) override {
        // Its routines read ahead with it wait for the run's routine() calls that follow.
        m_packageRead.clear();
        m_packageRoutines.clear();
        if (auto ahead = answerAhead(&ObjectsAhead::packages, name)) {
            m_packageRead = name;
            m_packageRoutines = std::move(ahead->routines);
            return std::move(ahead->package);
        }
        return ReadPackage(m_db, name, !m_catalogue.firebird3(), m_schema);
    }

    ExceptionRow exception(const QString& name) override {
        if (auto ahead = answerAhead(&ObjectsAhead::exceptions, name)) return std::move(*ahead);
        return ReadException(m_db, name, m_schema);
    }

    QSet<QString> routineNamesakes() override {
        if (!m_namesakes) {
            const bool legacy = !m_catalogue.firebird3();
            m_namesakes = ReadRoutineNamesakes(m_db, legacy, !legacy && m_catalogue.schemas());
        }
        return *m_namesakes;
    }

    void useSchema(const QString& schema) override {
        if (schema == m_schema) return;
        m_schema = schema;
        m_tables.useSchema(schema);
        m_procedures.useSchema(schema);
        m_domains.useSchema(schema);
    }

    void readObjectsAhead(const std::vector<GroupNames>& objects) override {
        dropObjects();
        // Settled here: the reading thread only looks at the answers. Without the server
        // nothing is read ahead, and the run asks for each object when it comes to it.
        try {
            m_catalogue.settle();
        } catch (const Error&) {
            return;
        }
        auto ahead = std::make_shared<ObjectsAhead>();
        for (const GroupNames& group : objects) {
            withKind(*ahead, group, [&group](auto& of, const auto&) {
                for (const QString& name : group.names) of.awaited.insert(name);
            });
        }
        try {
            m_objectsRead = std::async(std::launch::async,
                                       [this, ahead, objects] { readObjects(*ahead, objects); });
        } catch (const std::system_error&) {
            return;  // no thread to be had: the run reads each object itself
        }
        m_objects = std::move(ahead);
    }

    void stopReading() override {
        stopObjects();
        m_tables.dropPending();
    }

    int readAheadBatch() const override {
        return m_db.params().server().isEmpty() ? kReadAheadBatch : kRemoteReadAheadBatch;
    }

    ReservedWords reservedWords() override { return m_catalogue.reservedWords(); }

    CatalogueNames catalogueNames() override {
        if (m_names.known) return m_names;
        CatalogueNames names;
        // The character sets, the collations and the database's own facts in one statement:
        // over a server each statement costs round trips of its own.
        const QueryResult rows = m_db.query(QStringLiteral(
            "select 0 as PART, RDB$CHARACTER_SET_ID as SET_ID, 0 as ID,"
            " RDB$CHARACTER_SET_NAME as NAME, cast(null as varchar(255)) as VERSION,"
            " cast(null as varchar(1000) character set OCTETS) as DESCRIPTION_TEXT,"
            " cast(null as blob sub_type binary) as DESCRIPTION from RDB$CHARACTER_SETS"
            " union all select 1, RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME,"
            " null, null, null from RDB$COLLATIONS"
            " union all select 2, 0, 0, RDB$CHARACTER_SET_NAME,"
            " rdb$get_context('SYSTEM', 'ENGINE_VERSION'), " VELLORAN_CATALOG_TEXT(
                "RDB$DESCRIPTION", "DESCRIPTION") " from RDB$DATABASE"));
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            const int part = IntOf(rows, r, "PART");
            if (part == 0) {
                names.charsets.insert(IntOf(rows, r, "SET_ID"), NameOf(rows, r, "NAME"));
            } else if (part == 1) {
                names.collations.insert(
                    (qint64(IntOf(rows, r, "SET_ID")) << 16) | qint64(IntOf(rows, r, "ID")),
                    NameOf(rows, r, "NAME"));
            } else {
                const QString set = NameOf(rows, r, "NAME");
                if (!set.isEmpty()) names.databaseCharset = set;
                const QString version = rows.value(r, QStringLiteral("VERSION")).toString();
                names.binaryTypes = !version.isEmpty() && version.at(0) >= QLatin1Char('4');
                m_databaseDescription = DescriptionOf(
                    CatalogTextOf(rows, r, QStringLiteral("DESCRIPTION")), m_db.params().charset);
            }
        }
        names.known = true;
        m_names = names;
        return m_names;
    }

    std::optional<QString> databaseDescription() override {
        // Read with the catalogue's names, which every run needs.
        catalogueNames();
        return m_databaseDescription;
    }

private:
    // The answers for the objects of one kind after the tables.
    template <typename Answer>
    struct AnswersOf {
        QSet<QString> awaited;  // named to the reading thread, not yet read
        QHash<QString, Answer> answers;
    };

    // The objects after the tables, read one after another on the reading thread while the
    // run documents: the kinds with many objects, each read by statements of its own.
    struct ObjectsAhead {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;  // what the reading did not reach is left to the run
        const QSet<QString>* awaitedIn = nullptr;  // what the run waits for, woken only by it
        QString awaited;
        AnswersOf<ProcedureParams> procedures;
        AnswersOf<std::optional<qint64>> generators;
        AnswersOf<TriggerRow> triggers;
        AnswersOf<RoutineRow> functions;  // outside packages
        AnswersOf<ExceptionRow> exceptions;
        AnswersOf<PackageWithRoutines> packages;
    };

    // The answer read ahead for the object, waited for while it is still to be read; none
    // when it was not named or the reading ended before it.
    template <typename Answer>
    std::optional<Answer> answerAhead(AnswersOf<Answer> ObjectsAhead::*kind, const QString& name) {
        if (!m_objects) return std::nullopt;
        ObjectsAhead& ahead = *m_objects;
        const AnswersOf<Answer>& of = ahead.*kind;
        std::unique_lock<std::mutex> lock(ahead.mutex);
        ahead.awaitedIn = &of.awaited;
        ahead.awaited = name;
        ahead.changed.wait(lock, [&] { return ahead.ended || !of.awaited.contains(name); });
        ahead.awaitedIn = nullptr;
        const auto it = of.answers.constFind(name);
        if (it == of.answers.constEnd()) return std::nullopt;
        return it.value();
    }

    // The answers of a kind's objects read a block of the group's names at a time.
    template <typename Answer>
    struct RangeBlocks {
        explicit RangeBlocks(Answer (*noneFor)(const QString& name)) : none(noneFor) {}
        Answer (*none)(const QString& name);  // the answer for a name the range does not have
        QHash<QString, Answer> read;
        bool ranges = true;          // whether ranges still pay
        int size = kReadAheadBatch;  // names a block
    };

    // The answer for name, one of names: read with the block of names from it, from the
    // first one not read yet, in one statement over the range of the block's names
    // (readRange answers each object of the range by name). A name the server would match to
    // another one (see StoredNames) is read by its own statement (readOne), as is every
    // later one once a range brought more other objects than named ones. An IN list of
    // names cost the engine more than a statement per object.
    template <typename Answer, typename ReadRange, typename ReadOne>
    static Answer readInRanges(RangeBlocks<Answer>& blocks, const QStringList& names,
                               const QString& name, const ReadRange& readRange,
                               const ReadOne& readOne) {
        if (!blocks.read.contains(name)) {
            const qsizetype at = blocks.ranges ? names.indexOf(name) : -1;
            const QStringList block =
                at >= 0 ? StoredNames(names.mid(at, blocks.size)) : QStringList();
            if (!block.isEmpty()) {
                const QStringList bounds = NameBounds(block);
                const QHash<QString, Answer> found = readRange(bounds.front(), bounds.back());
                qsizetype named = 0;
                for (const QString& each : block) {
                    const auto it = found.constFind(each);
                    if (it != found.constEnd()) ++named;
                    blocks.read.insert(each,
                                       it != found.constEnd() ? it.value() : blocks.none(each));
                }
                blocks.ranges = found.size() - named <= named;
            }
            if (!blocks.read.contains(name)) return readOne(name);
        }
        return blocks.read.take(name);
    }

    // Calls visit with the answers of the group's kind and the way one of its objects is
    // read, the run's own; a group whose objects are not read ahead is left alone.
    template <typename Visit>
    void withKind(ObjectsAhead& ahead, const GroupNames& group, Visit visit) {
        switch (group.kind) {
            case Kind::Procedure: {
                RangeBlocks<ProcedureParams> blocks{[](const QString&) {
                    ProcedureParams none;
                    none.described = true;
                    return none;
                }};
                blocks.size = readAheadBatch();
                blocks.ranges = m_catalogue.firebird3();  // the legacy statement has no batch form
                visit(ahead.procedures, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return m_procedures.readParamsRange(low, high);
                        },
                        [this](const QString& one) { return m_procedures.readParams(one); });
                });
                break;
            }
            case Kind::Generator: {
                // Over a server a range of names in one statement; else, or where the server
                // refuses that statement, a block of the group's names at a time, from the
                // first one not read yet (the embedded engine builds one statement a block
                // there, not one a generator).
                QHash<QString, std::optional<qint64>> values;
                RangeBlocks<std::optional<qint64>> blocks{
                    [](const QString&) { return std::optional<qint64>(); }};
                blocks.size = readAheadBatch();
                blocks.ranges = !m_db.params().server().isEmpty();
                visit(ahead.generators, [this, &group, &values, &blocks](const QString& name) {
                    if (blocks.read.contains(name)) return blocks.read.take(name);
                    if (blocks.ranges) {
                        try {
                            return readInRanges(
                                blocks, group.names, name,
                                [this](const QString& low, const QString& high) {
                                    return m_generators.readRange(low, high);
                                },
                                [this](const QString& one) { return m_generators.readValue(one); });
                        } catch (const FirebirdError&) {
                            blocks.ranges = false;
                        }
                    }
                    if (!values.contains(name)) {
                        const qsizetype at = group.names.indexOf(name);
                        if (at < 0) return m_generators.readValue(name);
                        m_generators.readBlock(group.names, at, values);
                    }
                    return values.take(name);
                });
                break;
            }
            case Kind::Trigger: {
                RangeBlocks<TriggerRow> blocks{[](const QString&) { return TriggerRow(); }};
                blocks.size = readAheadBatch();
                visit(ahead.triggers, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return ReadTriggerRange(m_db, low, high);
                        },
                        [this](const QString& one) { return ReadTrigger(m_db, one); });
                });
                break;
            }
            case Kind::Function: {
                RangeBlocks<RoutineRow> blocks{[](const QString& name) {
                    RoutineRow none;
                    none.name = name;
                    none.isFunction = true;
                    return none;
                }};
                blocks.size = readAheadBatch();
                // Before Firebird 3, functions have no sources to read.
                blocks.ranges = m_catalogue.firebird3();
                visit(ahead.functions, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return ReadFunctionRange(m_db, low, high);
                        },
                        [this](const QString& one) {
                            return ReadRoutine(m_db, QString(), one, true,
                                               !m_catalogue.firebird3());
                        });
                });
                break;
            }
            case Kind::Exception: {
                RangeBlocks<ExceptionRow> blocks{[](const QString&) { return ExceptionRow(); }};
                blocks.size = readAheadBatch();
                visit(ahead.exceptions, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return ReadExceptionRange(m_db, low, high);
                        },
                        [this](const QString& one) { return ReadException(m_db, one); });
                });
                break;
            }
            case Kind::Package: {
                RangeBlocks<PackageWithRoutines> blocks{
                    [](const QString&) { return PackageWithRoutines(); }};
                blocks.size = readAheadBatch();
                blocks.ranges = m_catalogue.firebird3();  // before Firebird 3 there are none
                visit(ahead.packages, [this, &group, &blocks](const QString& name) {
                    return readInRanges(
                        blocks, group.names, name,
                        [this](const QString& low, const QString& high) {
                            return ReadPackageRange(m_db, low, high);
                        },
                        [this](const QString& one) {
                            const bool legacy = !m_catalogue.firebird3();
                            PackageWithRoutines read{ReadPackage(m_db, one, legacy), {}};
                            for (const PackagedRoutine& entry : read.package.routines)
                                read.routines.push_back(
                                    ReadRoutine(m_db, one, entry.name, entry.isFunction, legacy));
                            return read;
                        });
                });
                break;
            }
            case Kind::Domain:
            case Kind::Table:
                break;
        }
    }

    // Reads the objects' answers by the statements the run would use, in the run's order. At
    // a failure it stops and leaves the rest to the run, which meets the failure there.
    void readObjects(ObjectsAhead& ahead, const std::vector<GroupNames>& objects) {
        try {
            for (const GroupNames& group : objects) {
                withKind(ahead, group, [this, &ahead, &group](auto& of, const auto& read) {
                    for (const QString& name : group.names) {
                        if (m_droppingObjects) throw Dropped();
                        auto answer = read(name);
                        const std::lock_guard<std::mutex> lock(ahead.mutex);
                        of.answers.insert(name, std::move(answer));
                        of.awaited.remove(name);
                        if (ahead.awaitedIn == &of.awaited && ahead.awaited == name)
                            ahead.changed.notify_one();
                    }
                });
            }
        } catch (...) {
        }
        const std::lock_guard<std::mutex> lock(ahead.mutex);
        ahead.ended = true;
        ahead.changed.notify_all();
    }

    // Stops the reading of objects at its next statement and waits for it; the answers read
    // stay.
    void stopObjects() {
        if (m_objectsRead.valid()) {
            m_droppingObjects = true;
            m_objectsRead.get();
            m_droppingObjects = false;
        }
    }

    // The same, and drops the answers.
    void dropObjects() {
        stopObjects();
        m_objects.reset();
    }

    FirebirdConnection& m_db;
    CatalogueProbe m_catalogue;
    TableRetriever m_tables;
    CatalogueNames m_names;  // read at the first need
    std::optional<QString> m_databaseDescription;  // read with m_names
    ProcedureRetriever m_procedures;
    DomainRetriever m_domains;
    GeneratorRetriever m_generators;
    // Every SQL SECURITY given, by SecurityKey; read at the first need.
    const QHash<QString, std::optional<bool>>& securities() {
        std::lock_guard<std::mutex> lock(m_stepsMutex);
        if (!m_securities)
            m_securities = m_catalogue.sqlSecurity() ? ReadSqlSecurities(m_db, m_catalogue.schemas())
                                                     : QHash<QString, std::optional<bool>>();
        return *m_securities;
    }

    QString m_schema;  // of the names asked for (useSchema)
    std::mutex m_stepsMutex;
    std::optional<QHash<QString, std::optional<bool>>> m_securities;
    std::optional<QHash<QString, SequenceSteps>> m_steps;  // read at the first need
    std::optional<QSet<QString>> m_namesakes;  // read once: the run asks before reading ahead
    // The package last answered from what was read ahead, and its routines not yet asked for.
    QString m_packageRead;
    std::vector<RoutineRow> m_packageRoutines;
    std::atomic<bool> m_droppingObjects{false};
    // The objects being read on another thread; last, so that it ends before the rest goes.
    std::shared_ptr<ObjectsAhead> m_objects;
    std::future<void> m_objectsRead;
};

}  // namespace

// UTF-8 bytes order as the characters do, so names without surrogate pairs (nearly all)
// compare by their UTF-16 units, with no conversion.
int CompareCatalogNames(const QString& a, const QString& b) {
    const qsizetype length = std::max(a.size(), b.size());
    qsizetype i = 0;
    for (; i < length; ++i) {
        const QChar x = i < a.size() ? a[i] : QLatin1Char(' ');
        const QChar y = i < b.size() ? b[i] : QLatin1Char(' ');
        if (x.isSurrogate() || y.isSurrogate()) break;
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == length) return 0;
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype j = 0; j < n; ++j) {
        const auto cx = static_cast<unsigned char>(j < x.size() ? x[j] : ' ');
        const auto cy = static_cast<unsigned char>(j < y.size() ? y[j] : ' ');
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
}

std::unique_ptr<CatalogReader> MakeFirebirdCatalogReader(FirebirdConnection& db,
                                                         CatalogueLevel level) {
    return std::make_unique<FirebirdCatalogReader>(db, level);
}

}  // namespace velloran::catalog
