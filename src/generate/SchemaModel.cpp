#include "generate/SchemaModel.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectTree.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/DomainDoc.h"
#include "generate/HtmlFrame.h"
#include "generate/InterfaceCode.h"
#include "generate/MemberDescription.h"
#include "generate/ProcedureDoc.h"
#include "generate/TableDoc.h"

namespace velloran::generate {

namespace {

QString FileValue(const DocContext& ctx, const QString& section, const QString& key) {
    return descriptions::ReadTemplateValue(ctx.descriptions, section, key, QString());
}

descriptions::DescribedKind DescribedKindOf(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return descriptions::DescribedKind::Domain;
        case ObjectKind::Procedure:
            return descriptions::DescribedKind::Procedure;
        case ObjectKind::Generator:
            return descriptions::DescribedKind::Generator;
        case ObjectKind::Table:
            break;
    }
    return descriptions::DescribedKind::Relation;
}

// The object description rule of the run, keeping the source.
Described ObjectDescribed(const DocContext& ctx, ObjectKind kind, const QString& name) {
    const QString fromFile = FileValue(ctx, name, QStringLiteral("_Description"));
    if (!fromFile.isEmpty()) return {fromFile, kSourceFile};
    const QString fromList = ctx.dl.find(DescribedKindOf(kind), name).value_or(QString());
    if (!fromList.isEmpty()) return {fromList, kSourceCatalogue};
    return {};
}

// The member description rule of the run, keeping the source.
Described MemberDescribed(const DocContext& ctx, MemberKind kind, const QString& object,
                          const QString& member) {
    const QString fromFile = FileValue(ctx, object, member);
    if (!fromFile.isEmpty()) return {fromFile, kSourceFile};
    if (!ctx.fda) return {};
    const QString fromCatalogue =
        CatalogMemberDescription(ctx.catalog, ctx.dl, kind, object, member);
    if (!fromCatalogue.isEmpty()) return {fromCatalogue, kSourceCatalogue};
    return {};
}

bool ContainsName(const QStringList& names, const QString& name) {
    for (const QString& entry : names) {
        if (catalog::UnquoteIdentifier(entry).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString IndexKind(int indexType) {
    switch (indexType) {
        case 2:
            return QStringLiteral("primary key");
        case 1:
            return QStringLiteral("unique");
        default:
            return QStringLiteral("secondary");
    }
}

void ReadTable(const DocContext& ctx, ObjectModel& object) {
    catalog::CatalogReader& db = ctx.catalog;
    const QStringList keyColumns = db.primaryKeyColumns(object.name);
    QStringList uniqueColumns, foreignColumns;
    for (const catalog::IndexRow& row : db.indices(object.name)) {
        IndexModel index{row.name, IndexKind(row.indexType),
                         db.indexColumns(row.name, row.tableName)};
        if (row.indexType == 1) uniqueColumns << index.columns;
        object.indices.push_back(index);
    }
    for (const catalog::ForeignKeyRow& row : db.foreignKeys(object.name)) {
        ForeignKeyModel key{row.name, {}, row.refTableName, {}};
        for (const catalog::ForeignKeyColumnRow& column :
             db.foreignKeyColumns(row.name, row.tableName)) {
            key.columns << column.column;
            key.refColumns << column.refColumn;
        }
        foreignColumns << key.columns;
        object.foreignKeys.push_back(key);
    }
    for (const catalog::ColumnRow& row : db.tableColumns(object.name)) {
        ColumnModel column;
        column.name = row.name;
        column.type = ColumnTypeText(row);
        column.domain = db.columnDomain(object.name, row.name);
        // Server-generated domains are named by a counter that differs between copies.
        if (column.domain.startsWith(QLatin1String("RDB$"))) column.domain.clear();
        column.primaryKey = ContainsName(keyColumns, row.name);
        column.foreignKey = foreignColumns.contains(row.name, Qt::CaseInsensitive);
        column.unique = uniqueColumns.contains(row.name, Qt::CaseInsensitive);
        column.notNull = (row.attributes & catalog::caAllowNull) == 0;
        column.description = MemberDescribed(ctx, MemberKind::Column, object.name, row.name);
        object.columns.push_back(column);
    }
}

void ReadProcedure(const DocContext& ctx, ObjectModel& object) {
    for (const catalog::ParamRow& row : ctx.catalog.procedureParams(object.name)) {
        object.parameters.push_back(
            {row.name, ParamKindText(row.paramType), ParamTypeText(row),
             MemberDescribed(ctx, MemberKind::Parameter, object.name, row.name)});
    }
}

void ReadDomain(const DocContext& ctx, ObjectModel& object) {
    const catalog::DomainRow row = ctx.catalog.domain(object.name);
    object.type = DomainTypeText(row);
    object.notNull = row.nullFlag == 1;
    object.check = StripKeyword(row.validationSource, QStringLiteral("check"));
    object.defaultValue = StripKeyword(row.defaultSource, QStringLiteral("default"));
}

ObjectModel ReadObject(const DocContext& ctx, ObjectKind kind, const QString& name) {
    ObjectModel object;
    object.kind = kind;
    object.name = name;
    object.description = ObjectDescribed(ctx, kind, name);
    object.note = FileValue(ctx, name, QStringLiteral("_Note"));
    object.scope = FileValue(ctx, name, QStringLiteral("_Scope"));
    object.footnote = FileValue(ctx, name, QStringLiteral("_FootNote"));
    switch (kind) {
        case ObjectKind::Domain:
            ReadDomain(ctx, object);
            break;
        case ObjectKind::Table:
            ReadTable(ctx, object);
            break;
        case ObjectKind::Procedure:
            ReadProcedure(ctx, object);
            break;
        case ObjectKind::Generator:
            object.value = ctx.catalog.generatorValue(name);
            break;
    }
    return object;
}

}  // namespace

const ObjectModel* SchemaModel::find(const QString& name) const {
    for (const ObjectKind kind : kAllKinds) {
        if (const ObjectModel* found = find(kind, name)) return found;
    }
    return nullptr;
}

const ObjectModel* SchemaModel::find(ObjectKind kind, const QString& name) const {
    const ObjectModel* folded = nullptr;
    for (const ObjectModel& object : objects) {
        if (object.kind != kind) continue;
        if (object.name == name) return &object;
        if (!folded && object.name.compare(name, Qt::CaseInsensitive) == 0) folded = &object;
    }
    return folded;
}

QString KindWord(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return QStringLiteral("domain");
        case ObjectKind::Table:
            return QStringLiteral("table");
        case ObjectKind::Procedure:
            return QStringLiteral("procedure");
        case ObjectKind::Generator:
            return QStringLiteral("generator");
    }
    return QString();
}

const QString& KindGroupWord(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return catalog::kGroupDomains;
        case ObjectKind::Table:
            return catalog::kGroupTables;
        case ObjectKind::Procedure:
            return catalog::kGroupProcedures;
        case ObjectKind::Generator:
            break;
    }
    return catalog::kGroupGenerators;
}

std::optional<ObjectKind> KindFromWord(const QString& word) {
    for (const ObjectKind kind : kAllKinds) {
        if (KindWord(kind) == word) return kind;
    }
    return std::nullopt;
}

SchemaModel ReadSchemaModel(const DocContext& ctx, const catalog::ObjectTree& tree,
                            const Progress& progress) {
    SchemaModel model;
    model.database.name = DatabaseFileBase(ctx.options.databaseField);
    const int total = CheckedObjectCount(tree);
    int done = 0;
    for (const ObjectKind kind : kAllKinds) {
        for (const QString& name : CheckedChildren(tree, KindGroupWord(kind))) {
            model.objects.push_back(ReadObject(ctx, kind, name));
            ++done;
            if (progress) progress(done, total);
        }
    }
    return model;
}

}  // namespace velloran::generate
