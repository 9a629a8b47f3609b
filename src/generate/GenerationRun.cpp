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

    const int total = CheckedObjectCount(tree);
    int done = 0;
    // Domains in a few statements. The other objects in batches, tables in a few statements
    // per batch, the next batch read while this one is documented (the first one while the
    // domains are).
    constexpr int batch = catalog::kReadAheadBatch;
    const QStringList domains = CheckedChildren(tree, catalog::kGroupDomains);
    if (!domains.isEmpty()) ctx.catalog.readDomainsAhead(domains);
    struct Batch {
        const QString* group;
        QStringList names;
    };
    std::vector<Batch> batches;
    std::vector<QStringList> checked;
    for (const Group& group : kGroups) {
        checked.push_back(CheckedChildren(tree, group.word));
        if (group.word == catalog::kGroupDomains) continue;
        for (qsizetype i = 0; i < checked.back().size(); i += batch)
            batches.push_back({&group.word, checked.back().mid(i, batch)});
    }
    const auto readLater = [&ctx](const Batch& b) {
        if (*b.group == catalog::kGroupTables)
            ctx.catalog.readAheadLater(b.names);
        else
            ctx.catalog.readObjectsAheadLater(*b.group, b.names);
    };
    const auto take = [&ctx](const Batch& b) {
        if (*b.group == catalog::kGroupTables)
            ctx.catalog.readAhead(b.names);
        else
            ctx.catalog.readObjectsAhead(*b.group, b.names);
    };
    if (!batches.empty()) readLater(batches.front());
    size_t next = 0;  // the batch the next object after the domains starts
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        const Group& group = kGroups[g];
        const QStringList& names = checked[g];
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (group.word != catalog::kGroupDomains && i % batch == 0) {
                take(batches[next]);
                if (++next < batches.size()) readLater(batches[next]);
            }
            group.document(ctx, names[i], out);
            sink.flush();
            ++done;
            if (progress) progress(done, total);
        }
    }
    out.html << QStringLiteral("</body></html>");
    sink.flush();
}

}  // namespace velloran::generate
