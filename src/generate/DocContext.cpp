/*
 * Reads a generation context in two ways: one helper formats a value of the descriptions template,
 * and the other tells whether a named object is checked in the run's tree.
 */
#include "generate/DocContext.h"

#include "catalog/ObjectTree.h"
#include "descriptions/DescriptionsFile.h"
#include "descriptions/Markup.h"

namespace velloran::generate {

QString FormattedValue(const DocContext& ctx, const QString& section, const QString& key) {
    return descriptions::FormatDescription(
        descriptions::ReadTemplateValue(ctx.descriptions, section, key, QString()));
}

// Returns the state of the first child of the group whose caption equals name. It returns false
// when there is no tree, no group or no match.
bool IsDocumented(const DocContext& ctx, const QString& groupWord, const QString& name) {
    if (!ctx.tree) return false;
    const int group = ctx.tree->FindGroupNode(groupWord, true);
    if (group < 0) return false;
    for (const int child : ctx.tree->node(group).children) {
        const catalog::ObjectTree::Node& node = ctx.tree->node(child);
        if (node.caption == name) return node.state == catalog::kChecked;
    }
    return false;
}

}  // namespace velloran::generate
