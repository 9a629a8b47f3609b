#pragma once

#include "FakeCatalog.h"
#include "catalog/Kinds.h"
#include "catalog/ObjectTree.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/DocContext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace velloran::testing {

inline QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines) list << QString::fromUtf8(line);
    return list;
}

// Names the first line where two line lists part, which a plain list comparison
// buries in a dump of both lists.
inline ::testing::AssertionResult SameLines(const QStringList& actual,
                                            const QStringList& expected) {
    const int common = std::min(actual.size(), expected.size());
    for (int i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "line " << i << " differs\n  actual:   " << actual[i].toStdString()
                   << "\n  expected: " << expected[i].toStdString();
        }
    }
    if (actual.size() != expected.size()) {
        auto failure = ::testing::AssertionFailure();
        failure << actual.size() << " lines, expected " << expected.size();
        const QStringList& longer = actual.size() > expected.size() ? actual : expected;
        failure << "; first extra line " << common << ": " << longer[common].toStdString();
        return failure;
    }
    return ::testing::AssertionSuccess();
}

// The state one generator call reads: a fake catalogue, dl, an optional
// descriptions file on disk, the run's switches and the other objects it documents.
struct DocFixture {
    FakeCatalog catalog;
    descriptions::DescriptionList dl;
    QTemporaryDir dir;
    std::unique_ptr<descriptions::DescriptionsFile> file;
    bool fda = true;
    int fdc = 0;
    bool includeDomains = false;
    bool includeIndices = false;
    QString databaseField = QStringLiteral("localhost:C:\\Data\\Shop.fdb");
    catalog::ObjectTree tree;  // the objects the run documents besides the one asked for

    void writeDescriptions(const QString& iniText) {
        const QString path = dir.filePath(QStringLiteral("descriptions.ini"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ADD_FAILURE() << "cannot write ini";
        out.write(iniText.toUtf8());
        out.close();
        file = std::make_unique<descriptions::DescriptionsFile>(path);
    }

    // Checks the object in the tree, so that links to its section are written.
    void document(catalog::Kind kind, const QString& name) {
        int group = tree.groupOf(kind);
        if (group < 0) group = tree.addGroup(kind, catalog::GroupWord(kind));
        tree.addChild(group, name, catalog::kChecked);
    }

    generate::DocContext context() {
        generate::RunOptions options;
        options.includeDomains = includeDomains;
        options.includeIndices = includeIndices;
        options.databaseField = databaseField;
        return generate::DocContext{catalog, file.get(), dl, fda, fdc, options, &tree};
    }
};

}  // namespace velloran::testing
