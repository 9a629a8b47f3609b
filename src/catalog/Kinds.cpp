/*
 * Keeps one table of facts for each object kind and answers lookups against it, either by kind or
 * by the kind's schema.json word. Both lookups read the same lazily built table, so a kind's
 * words, folder and comment word are defined in one place.
 */
#include "catalog/Kinds.h"

namespace velloran::catalog {

namespace {

// Built once, on the first call; its size is tied to kKinds, so each of the 8 kinds needs exactly
// one entry.
const std::array<KindFacts, kKinds.size()>& Table() {
    static const std::array<KindFacts, kKinds.size()> kTable = {{
        {Kind::Domain, QStringLiteral("Domains"), QStringLiteral("domain"),
         QStringLiteral("Domain"), QStringLiteral("domains"), QStringLiteral("DOMAIN"),
         DescribedKind::Domain},
        {Kind::Table, QStringLiteral("Tables"), QStringLiteral("table"), QStringLiteral("Table"),
         QStringLiteral("tables"), QStringLiteral("TABLE"), DescribedKind::Relation},
        {Kind::Procedure, QStringLiteral("Stored Procedures"), QStringLiteral("procedure"),
         QStringLiteral("Stored Procedure"), QStringLiteral("procedures"),
         QStringLiteral("PROCEDURE"), DescribedKind::Procedure},
        {Kind::Generator, QStringLiteral("Generators"), QStringLiteral("generator"),
         QStringLiteral("Generator"), QStringLiteral("generators"), QStringLiteral("SEQUENCE"),
         DescribedKind::Generator},
        {Kind::Trigger, QStringLiteral("Triggers"), QStringLiteral("trigger"),
         QStringLiteral("Trigger"), QStringLiteral("triggers"), QStringLiteral("TRIGGER"),
         DescribedKind::Trigger},
        {Kind::Function, QStringLiteral("Stored Functions"), QStringLiteral("function"),
         QStringLiteral("Stored Function"), QStringLiteral("functions"), QStringLiteral("FUNCTION"),
         DescribedKind::Function},
        {Kind::Package, QStringLiteral("Packages"), QStringLiteral("package"),
         QStringLiteral("Package"), QStringLiteral("packages"), QStringLiteral("PACKAGE"),
         DescribedKind::Package},
        {Kind::Exception, QStringLiteral("Exceptions"), QStringLiteral("exception"),
         QStringLiteral("Exception"), QStringLiteral("exceptions"), QStringLiteral("EXCEPTION"),
         DescribedKind::Exception},
    }};
    return kTable;
}

}  // namespace

const KindFacts& FactsOf(Kind kind) {
    // Indexes by the enum's value, so the rows must keep the enum's order: Kind::Generator is 3,
    // and row 3 holds "generator".
    return Table()[static_cast<size_t>(kind)];
}

std::optional<Kind> KindOfWord(const QString& word) {
    for (const KindFacts& facts : Table()) {
        // The comparison is exact and case-sensitive, so "Procedure" matches nothing; only
        // "procedure" matches.
        if (facts.word == word) return facts.kind;
    }
    // A word no row has, such as "view", gives nullopt.
    return std::nullopt;
}

}  // namespace velloran::catalog
