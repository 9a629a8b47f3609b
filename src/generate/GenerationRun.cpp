#include "generate/GenerationRun.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "catalog/ObjectTree.h"
#include "generate/DomainDoc.h"
#include "generate/ExceptionDoc.h"
#include "generate/FunctionDoc.h"
#include "generate/GeneratorDoc.h"
#include "generate/HtmlFrame.h"
#include "generate/PackageDoc.h"
#include "generate/ProcedureDoc.h"
#include "generate/TableDoc.h"
#include "generate/TriggerDoc.h"

namespace velloran::generate {

namespace {

using Documenter = void (*)(const DocContext&, const QString&, Outputs&);

struct Group {
    const QString& word;
    Documenter document;
};

// The groups in the fixed order of a run.
const Group kGroups[] = {
    {catalog::kGroupDomains, DocumentDomain},       {catalog::kGroupTables, DocumentTable},
    {catalog::kGroupProcedures, DocumentProcedure}, {catalog::kGroupGenerators, DocumentGenerator},
    {catalog::kGroupTriggers, DocumentTrigger},     {catalog::kGroupFunctions, DocumentFunction},
    {catalog::kGroupPackages, DocumentPackage},     {catalog::kGroupExceptions, DocumentException},
};

}  // namespace

QStringList CheckedChildren(const catalog::ObjectTree& tree, const QString& word) {
    QStringList names;
    const int group = tree.FindGroupNode(word, true);
    if (group < 0) return names;
    for (const int child : tree.node(group).children) {
        if (tree.node(child).state == catalog::kChecked) names << tree.node(child).caption;
    }
    return names;
}

int CheckedObjectCount(const catalog::ObjectTree& tree) {
    return static_cast<int>(CheckedObjectNames(tree).size());
}

QStringList CheckedObjectNames(const catalog::ObjectTree& tree) {
    QStringList names;
    for (const Group& group : kGroups) names += CheckedChildren(tree, group.word);
    return names;
}

void RunGeneration(const DocContext& runContext, const catalog::ObjectTree& tree, OutputSink& sink,
                   const Progress& progress) {
    // The generators see the tree to link only to sections the run writes.
    DocContext ctx = runContext;
    ctx.tree = &tree;
    Outputs& out = sink.lines();
    out.descriptions << QStringLiteral("; use \\n for line break")
                     << QStringLiteral("; use @@name@@ for hypertext link") << QString();
    out.code << QStringLiteral("type");
    AddHTMLHead(out.html, ctx.options.cssLines);

    // Domains in a few statements. Tables in batches: one read per batch instead of several
    // per table, the next batch read while this one is documented (the first one while the
    // domains are). The objects after the tables are read one after another while the last
    // batch of tables and then they themselves are documented.
    constexpr int batch = catalog::kReadAheadBatch;
    std::vector<QStringList> checked;  // the names of each of kGroups, in its order
    QStringList domains, tables;
    std::vector<catalog::GroupNames> afterTables;
    for (const Group& group : kGroups) {
        checked.push_back(CheckedChildren(tree, group.word));
        if (group.word == catalog::kGroupDomains)
            domains = checked.back();
        else if (group.word == catalog::kGroupTables)
            tables = checked.back();
        else
            afterTables.push_back({group.word, checked.back()});
    }
    qsizetype total = 0;
    for (const QStringList& names : checked) total += names.size();
    int done = 0;
    if (!domains.isEmpty()) ctx.catalog.readDomainsAhead(domains);
    if (tables.isEmpty())
        ctx.catalog.readObjectsAhead(afterTables);
    else
        ctx.catalog.readAheadLater(tables.mid(0, batch));
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        const Group& group = kGroups[g];
        const bool isTables = group.word == catalog::kGroupTables;
        const QStringList& names = checked[g];
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            if (isTables && i % batch == 0) {
                ctx.catalog.readAhead(names.mid(i, batch));
                if (i + batch < names.size())
                    ctx.catalog.readAheadLater(names.mid(i + batch, batch));
                else
                    ctx.catalog.readObjectsAhead(afterTables);
            }
            group.document(ctx, name, out);
            sink.flush();
            ++done;
            if (progress) progress(done, static_cast<int>(total));
        }
    }
    out.html << QStringLiteral("</body></html>");
    sink.flush();
}

}  // namespace velloran::generate
