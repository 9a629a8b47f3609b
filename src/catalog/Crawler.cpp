/*
 * Reads catalogue objects through a CatalogReader into Object values and hands them to a visitor.
 * ReadObject maps the shown name to a schema and name, reads the facts of its kind (with helpers
 * for relations, procedures and packages), then puts the catalogue's names on its types. Crawl
 * calls ReadObject over the plan kind by kind, in kKinds order. Before and during that loop it
 * tells the reader what to read ahead: batches of one schema's tables when the plan has schemas,
 * otherwise the domains, table batches scheduled for later, and the objects after the tables. A
 * guard stops the reader's reading however Crawl ends.
 */
#include "catalog/Crawler.h"

#include "catalog/Metadata.h"

namespace velloran::catalog {

namespace {

// Each argument's param and description are moved into a Parameter whose third member starts
// empty; the source vector is then cleared, so it holds no moved-from rows.
std::vector<Parameter> ParametersOf(std::vector<ArgumentRow>&& arguments) {
    std::vector<Parameter> parameters;
    parameters.reserve(arguments.size());
    for (ArgumentRow& argument : arguments)
        parameters.push_back({std::move(argument.param), std::move(argument.description), {}});
    arguments.clear();
    return parameters;
}

Routine RoutineOf(RoutineRow&& row, const QString& section) {
    Routine routine;
    routine.section = section;
    // The arguments must leave the row before the row itself is moved into facts; in the other
    // order they would be read from a moved-from row. Facts therefore keeps an empty argument
    // list.
    routine.arguments = ParametersOf(std::move(row.arguments));
    routine.facts = std::move(row);
    return routine;
}

Relation ReadRelation(CatalogReader& reader, const CrawlPlan& plan, const QString& name) {
    Relation relation;
    relation.primaryKey = reader.primaryKeyColumns(name);
    // Filled from the indices and foreign keys before the columns are read, so that each column's
    // flags are plain lookups.
    QStringList unique, referencing;
    for (IndexRow& row : reader.indices(name)) {
        Index index{row, reader.indexColumns(row.name, row.tableName), {}};
        // A partial unique index keeps values apart only among the rows it covers.
        if (row.indexType == 1 && row.condition.isEmpty()) unique << index.columns;
        relation.indices.push_back(std::move(index));
    }
    for (ForeignKeyRow& row : reader.foreignKeys(name)) {
        ForeignKey key{row, reader.foreignKeyColumns(row.name, row.tableName)};
        for (const ForeignKeyColumnRow& column : key.columns) referencing << column.column;
        relation.foreignKeys.push_back(std::move(key));
    }
    std::vector<ColumnRow> rows = reader.tableColumns(name);
    relation.isView = reader.isView(name);
    relation.columns.reserve(rows.size());
    for (ColumnRow& row : rows) {
        Column column;
        // The domain and the description cost a reader call per column, so they are asked only
        // when the plan needs them.
        if (plan.columnDomains) column.domain = reader.columnDomain(name, row.name);
        if (plan.memberDescriptions)
            column.catalogDescription = reader.columnDescription(name, row.name);
        column.primaryKey = IdentifiersName(relation.primaryKey, row.name);
        column.foreignKey = referencing.contains(row.name, Qt::CaseSensitive);
        column.unique = unique.contains(row.name, Qt::CaseSensitive);
        // A column with an identity generator gets its sequence's start and increment written into
        // its type before the row is moved into facts.
        if (!row.type.identityGenerator.isEmpty()) {
            const SequenceSteps steps = reader.sequenceSteps(row.type.identityGenerator);
            row.type.identityStart = steps.start;
            row.type.identityIncrement = steps.increment;
        }
        column.facts = std::move(row);
        relation.columns.push_back(std::move(column));
    }
    relation.checks = reader.tableChecks(name);
    if (plan.tableTriggers) relation.triggers = reader.tableTriggers(name);
    if (plan.viewSources && relation.isView) relation.viewSource = reader.viewSource(name);
    // Tables are asked with an empty package name, as procedures, packages, triggers and functions
    // are below.
    relation.sqlSecurity = reader.sqlSecurity(Kind::Table, QString(), name);
    return relation;
}

Procedure ReadProcedure(CatalogReader& reader, const CrawlPlan& plan, const QString& name,
                        const QString& shown) {
    Procedure procedure;
    // Checked against the name as shown, not the id's name.
    procedure.functionNamesake = reader.routineNamesakes().contains(shown);
    for (ParamRow& row : reader.procedureParams(name)) {
        Parameter parameter;
        if (plan.memberDescriptions)
            parameter.catalogDescription = reader.parameterDescription(name, row.name);
        parameter.facts = std::move(row);
        procedure.parameters.push_back(std::move(parameter));
    }
    procedure.sqlSecurity = reader.sqlSecurity(Kind::Procedure, QString(), name);
    return procedure;
}

Package ReadPackage(CatalogReader& reader, const ObjectId& id) {
    Package package;
    package.facts = reader.package(id.name);
    // Each routine's section is the package's qualified name, a dot and the routine's name.
    const QString shown = QualifiedName(id.schema, id.name);
    for (const PackagedRoutine& entry : package.facts.routines) {
        package.routines.push_back(RoutineOf(reader.routine(id.name, entry.name, entry.isFunction),
                                             shown + QLatin1Char('.') + entry.name));
    }
    package.sqlSecurity = reader.sqlSecurity(Kind::Package, QString(), id.name);
    return package;
}

}  // namespace

// For example, "F" with a procedure of the same name gives "FUNCTION F"; without one it stays "F".
QString FunctionSection(const QString& name, bool procedureNamesake) {
    return procedureNamesake ? QStringLiteral("FUNCTION ") + name : name;
}

// A shown name missing from the kind's table is taken as the object's own name, in no schema.
ObjectId CrawlPlan::idOf(Kind kind, const QString& shown) const {
    return ids[static_cast<size_t>(kind)].value(shown, ObjectId{QString(), shown});
}

// True as soon as any kind has one qualified name.
bool CrawlPlan::hasSchemas() const {
    for (const auto& of : ids) {
        if (!of.isEmpty()) return true;
    }
    return false;
}

int CrawlPlan::total() const {
    int count = 0;
    for (const QStringList& list : names) count += static_cast<int>(list.size());
    return count;
}

// Exception leaves the switch and reaches the final return, which also catches any value outside
// the listed kinds.
ObjectFacts EmptyFacts(Kind kind) {
    switch (kind) {
        case Kind::Domain:
            return Domain{};
        case Kind::Table:
            return Relation{};
        case Kind::Procedure:
            return Procedure{};
        case Kind::Generator:
            return Generator{};
        case Kind::Trigger:
            return Trigger{};
        case Kind::Function:
            return Function{};
        case Kind::Package:
            return Package{};
        case Kind::Exception:
            break;
    }
    return Exception{};
}

namespace {

void FillRoutineNames(Routine& routine, const CatalogueNames& names) {
    for (Parameter& argument : routine.arguments) names.fill(argument.facts.type);
    // Only a routine with a return value has its type filled.
    if (routine.facts.returns) names.fill(routine.facts.returns->type);
}

// Puts the names the catalogue gives its ids on every type of the object.
void FillNames(Object& object, const CatalogueNames& names) {
    // Without names from the catalogue, types keep what they were read with.
    if (!names.known) return;
    switch (object.kind()) {
        case Kind::Domain:
            names.fill(object.as<Domain>().facts.type);
            break;
        case Kind::Table:
            for (Column& column : object.as<Relation>().columns) names.fill(column.facts.type);
            break;
        case Kind::Procedure:
            for (Parameter& parameter : object.as<Procedure>().parameters)
                names.fill(parameter.facts.type);
            break;
        case Kind::Function:
            FillRoutineNames(object.as<Function>().routine, names);
            break;
        case Kind::Package:
            for (Routine& routine : object.as<Package>().routines) FillRoutineNames(routine, names);
            break;
        default:
            break;
    }
}

}  // namespace

Object ReadObject(CatalogReader& reader, const CrawlPlan& plan, Kind kind, const QString& shown) {
    const ObjectId id = plan.idOf(kind, shown);
    const QString& name = id.name;
    // The schema is switched only for plans with schemas; otherwise the reader's schema is left as
    // it is.
    if (plan.hasSchemas()) reader.useSchema(id.schema);
    // The object starts with empty facts of its kind, which the switch then replaces.
    Object object{name, {}, EmptyFacts(kind), id.schema};
    switch (kind) {
        case Kind::Domain:
            object.facts = Domain{reader.domain(name)};
            break;
        case Kind::Table:
            object.facts = ReadRelation(reader, plan, name);
            break;
        case Kind::Procedure:
            object.facts = ReadProcedure(reader, plan, name, shown);
            break;
        case Kind::Generator:
            object.facts = Generator{reader.generatorValue(name), reader.sequenceSteps(name)};
            break;
        case Kind::Trigger:
            object.facts =
                Trigger{reader.trigger(name), reader.sqlSecurity(Kind::Trigger, QString(), name)};
            break;
        case Kind::Function: {
            Routine routine =
                RoutineOf(reader.routine(QString(), name, true),
                          FunctionSection(shown, reader.routineNamesakes().contains(shown)));
            routine.sqlSecurity = reader.sqlSecurity(Kind::Function, QString(), name);
            object.facts = Function{std::move(routine)};
            break;
        }
        case Kind::Package:
            object.facts = ReadPackage(reader, id);
            break;
        case Kind::Exception:
            object.facts = Exception{reader.exception(name)};
            break;
    }
    // Runs after every kind, so all types read above get their names.
    FillNames(object, reader.catalogueNames());
    return object;
}

void Crawl(CatalogReader& reader, const CrawlPlan& plan,
           const std::function<void(Object&&)>& visit) {
    // Whatever ends the crawl, the reader's threads stop using the connection.
    struct Stop {
        CatalogReader& reader;
        ~Stop() {
            // Swallowed because the destructor may run while an exception from the reader or visit
            // is propagating.
            try {
                reader.stopReading();
            } catch (...) {
            }
        }
    } stop{reader};
    const int batch = reader.readAheadBatch();
    if (plan.hasSchemas()) {
        // Tables in batches of one schema each, read on this thread; the other kinds one
        // object after another, each in its schema.
        reader.setTableNeeds({plan.tableTriggers, plan.viewSources});
        for (const Kind kind : kKinds) {
            const QStringList& names = plan.of(kind);
            qsizetype batchEnd = 0;
            for (qsizetype i = 0; i < names.size(); ++i) {
                // A new batch starts at i and takes up to batch names while their schema matches
                // the first one's. With a batch of 3 and tables A.t1, A.t2, B.t3, the first batch
                // is t1 and t2 (it stops at B), and at i = 2 a batch of t3 alone follows.
                if (kind == Kind::Table && i == batchEnd) {
                    const QString schema = plan.idOf(kind, names[i]).schema;
                    QStringList own;
                    while (batchEnd < names.size() && own.size() < batch) {
                        const ObjectId id = plan.idOf(kind, names[batchEnd]);
                        if (id.schema != schema) break;
                        own << id.name;
                        ++batchEnd;
                    }
                    reader.useSchema(schema);
                    reader.readAhead(own);
                }
                visit(ReadObject(reader, plan, kind, names[i]));
            }
        }
        return;
    }
    const QStringList& domains = plan.of(Kind::Domain);
    const QStringList& tables = plan.of(Kind::Table);
    // Every kind other than Domain and Table, in kKinds order, read ahead together once the tables
    // no longer need the reader.
    std::vector<GroupNames> afterTables;
    for (const Kind kind : kKinds) {
        if (kind != Kind::Domain && kind != Kind::Table)
            afterTables.push_back({kind, plan.of(kind)});
    }
    // Domains in a few statements. Tables in batches: one read per batch instead of several
    // per table, the next batch read while this one is visited (the first one while the
    // domains are). The objects after the tables are read one after another while the last
    // batch of tables and then they themselves are visited.
    reader.setTableNeeds({plan.tableTriggers, plan.viewSources});
    // Asked once before anything is read ahead; the reader keeps the answer.
    if (!plan.of(Kind::Procedure).isEmpty() || !plan.of(Kind::Function).isEmpty())
        reader.routineNamesakes();
    // With no tables, the objects after them can be read ahead at once. Otherwise only the first
    // table batch is scheduled, to be read while the domains are visited.
    if (!domains.isEmpty()) reader.readDomainsAhead(domains);
    if (tables.isEmpty())
        reader.readObjectsAhead(afterTables);
    else
        reader.readAheadLater(tables.mid(0, batch));
    for (const Kind kind : kKinds) {
        const QStringList& names = plan.of(kind);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // At the start of each batch, readAhead takes that batch's names, and the batch after
            // it (or, after the last batch, the remaining kinds) is scheduled. With a batch of 50
            // and 120 tables, this happens at i = 0, 50 and 100. At i = 100 the batch holds tables
            // 100 to 119 and readObjectsAhead follows.
            if (kind == Kind::Table && i % batch == 0) {
                reader.readAhead(names.mid(i, batch));
                if (i + batch < names.size())
                    reader.readAheadLater(names.mid(i + batch, batch));
                else
                    reader.readObjectsAhead(afterTables);
            }
            // Each object is visited right after it is read, so visit sees objects in plan order.
            visit(ReadObject(reader, plan, kind, names[i]));
        }
    }
}

}  // namespace velloran::catalog
