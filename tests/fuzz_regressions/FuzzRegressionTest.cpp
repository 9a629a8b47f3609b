/*
 * Replays every kept fuzz input under GoogleTest. Here Fail throws PropertyBroken rather than
 * aborting, so the test catches a broken property, reports it against the file named in the trace
 * and goes on with the next input.
 */
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <stdexcept>

namespace velloran::fuzz {

struct PropertyBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Fail(const char* property, const std::string& detail) {
    throw PropertyBroken(std::string(property) + "\n" + detail);
}

namespace {

struct Target {
    const char* name;  // folder under tests/fuzz/corpus and tests/fuzz/regressions
    int (*run)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"descriptions_file", FuzzDescriptionsFile},
    {"format_description", FuzzFormatDescription},
    {"html_writer", FuzzHtmlWriter},
    {"quote_sql_string", FuzzQuoteSqlString},
    {"schema_json", FuzzSchemaJson},
    {"scrambler", FuzzScrambler},
};

// Joins both folders of a target. A folder that does not exist adds nothing, and sorting fixes the
// replay order.
QStringList KeptInputs(const char* target) {
    QStringList files;
    for (const char* kind : {"corpus", "regressions"}) {
        QDirIterator it(QStringLiteral(VELLORAN_SOURCE_DIR "/tests/fuzz/%1/%2")
                            .arg(QLatin1String(kind), QLatin1String(target)),
                        QDir::Files);
        while (it.hasNext()) files << it.next();
    }
    files.sort();
    return files;
}

// Every kept input of every target still passes its target's checks.
TEST(FuzzRegression, KeptInputsKeepTheirProperties) {
    for (const Target& target : kTargets) {
        const QStringList files = KeptInputs(target.name);
        // EXPECT rather than ASSERT, so a target without inputs is reported and the other targets
        // still run.
        EXPECT_FALSE(files.isEmpty()) << "no kept inputs for " << target.name;
        for (const QString& path : files) {
            SCOPED_TRACE(path.toStdString());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Only PropertyBroken is caught, so the loop goes on to the next file; any other
            // exception ends the whole test.
            try {
                target.run(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           size_t(bytes.size()));
            } catch (const PropertyBroken& broken) {
                ADD_FAILURE() << broken.what();
            }
        }
    }
}

}  // namespace
}  // namespace velloran::fuzz
