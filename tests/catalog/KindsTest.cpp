/*
 * Checks that the kind table is one-to-one. FactsOf returns each kind's own row, KindWord and
 * KindOfWord invert each other, and no two kinds share a described kind or any text column.
 */
#include "catalog/Kinds.h"

#include <gtest/gtest.h>
#include <QSet>

namespace velloran::catalog {
namespace {

// Every kind has its own row, and no two kinds share a word of any column.
TEST(Kinds, EachKindHasItsOwnFactsAndWords) {
    struct Column {
        const char* name;
        // A pointer to member, so one loop can test each text column of KindFacts.
        QString KindFacts::*word;
    };
    const std::vector<Column> columns = {
        {"group", &KindFacts::group},
        {"word", &KindFacts::word},
        {"title", &KindFacts::title},
        {"folder", &KindFacts::folder},
        {"commentWord", &KindFacts::commentWord},
    };
    QSet<DescribedKind> described;
    for (const Kind kind : kKinds) {
        EXPECT_EQ(FactsOf(kind).kind, kind) << static_cast<int>(kind);
        EXPECT_EQ(KindOfWord(KindWord(kind)), kind) << KindWord(kind).toStdString();
        described.insert(FactsOf(kind).described);
    }
    // The set drops duplicates, so any two kinds sharing a described kind would make it smaller
    // than kKinds.
    EXPECT_EQ(described.size(), qsizetype(kKinds.size()));
    for (const Column& c : columns) {
        SCOPED_TRACE(c.name);
        QSet<QString> words;
        for (const Kind kind : kKinds) {
            EXPECT_FALSE((FactsOf(kind).*c.word).isEmpty());
            words.insert(FactsOf(kind).*c.word);
        }
        EXPECT_EQ(words.size(), qsizetype(kKinds.size()));
    }
    // A word that is not a kind word gives an empty optional.
    EXPECT_FALSE(KindOfWord(QStringLiteral("view")).has_value());
}

}  // namespace
}  // namespace velloran::catalog
