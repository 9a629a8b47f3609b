/*
 * Checks CompareDescriptions and ApplyDescriptions against a writable copy of the kinds test
 * database and a descriptions file each test writes. The fixture copies the database into a
 * temporary directory and params() points a connection at that copy. Each test opens a
 * DocumentationSession on it with the file, compares the file against the stored descriptions,
 * applies the changes and reads the stored bytes back, so the calls run open, compare, apply.
 */
#include "TestDatabases.h"
#include "catalog/FirebirdConnection.h"
#include "session/DescriptionChanges.h"
#include "session/DocumentationSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace velloran;

namespace {

// A copy of the kinds fixture, which the tests change, and a descriptions file for it.
class ApplyDescriptions : public ::testing::Test {
protected:
    void SetUp() override {
        m_copy = m_dir.filePath("kinds.fdb");
        ASSERT_TRUE(QFile::copy(velloran::testing::TestDatabase("kinds"), m_copy));
        // The fixture file may be read-only and its copy with it, so owner read and write are set
        // before the tests store descriptions.
        QFile::setPermissions(m_copy, QFile::ReadOwner | QFile::WriteOwner);
        m_ini = m_dir.filePath("kinds.ini");
    }
    void writeIni(const QByteArray& text) {
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    catalog::ConnectionParams params() const {
        return catalog::SetConnectionParams(catalog::DatabaseString(QString(), m_copy), "SYSDBA", 3,
                                            "NONE", "masterkey");
    }

    // The temporary directory and its contents are removed when the fixture ends, so every test
    // starts from a fresh copy.
    QTemporaryDir m_dir;
    QString m_copy, m_ini;
};

TEST_F(ApplyDescriptions, StoresEveryTextExactlyThroughTheWindowsAttachment) {
    struct Case {
        const char* name;
        QString relation, column;
        QByteArray markup;  // in the file
        QByteArray bytes;   // stored afterwards
    };
    // In the file a backslash n becomes a stored LF and backslash r backslash n a CR LF; UTF-8
    // beyond ASCII, four-byte sequences included, is stored byte for byte.
    const std::vector<Case> cases = {
        {"beyond ASCII", "CUSTOMER", "", "f\xC3\xBCr \xE2\x82\xAC", "f\xC3\xBCr \xE2\x82\xAC"},
        {"a quote and a line break", "ORDERS", "", "It's\\nhere", "It's\nhere"},
        {"CR LF kept", "ORDERS", "TOTAL", "a\\r\\nb", "a\r\nb"},
        {"outside the BMP", "CUSTOMER", "NAME", "\xF0\x9F\x93\xA6 box", "\xF0\x9F\x93\xA6 box"},
    };
    // This trigger section matches the text already in the database, so it must yield no change.
    QByteArray ini = "[ORDERS_BIUD]\r\n_Description=Guards order totals\r\n";  // as stored
    for (const Case& c : cases) {
        // A case with no column writes the relation's _Description key, otherwise a key named
        // after the column.
        ini += "[" + c.relation.toUtf8() + "]\r\n" +
               (c.column.isEmpty() ? QByteArray("_Description") : c.column.toUtf8()) + "=" +
               c.markup + "\r\n";
    }
    writeIni(ini);
    session::DocumentationSession doc;
    doc.open(params(), m_ini);
    const auto changes = session::CompareDescriptions(doc, m_ini);
    QStringList targets;
    for (const auto& change : changes) targets << change.target;
    // Traced: the file lists CUSTOMER, ORDERS, ORDERS.TOTAL, CUSTOMER.NAME, but the changes come
    // ordered by relation, each table before its columns.
    EXPECT_EQ(targets, QStringList({"TABLE CUSTOMER", "COLUMN CUSTOMER.NAME", "TABLE ORDERS",
                                    "COLUMN ORDERS.TOTAL"}))
        << "the trigger's text is stored already";
    session::ApplyDescriptions(doc, changes, m_ini);
    for (const Case& c : cases) EXPECT_EQ(velloran::testing::StoredDescription(doc.connection(), c.relation, c.column), c.bytes) << c.name;
    EXPECT_TRUE(session::CompareDescriptions(doc, m_ini).empty()) << "nothing left to do";
    // The catalogue now gives the escaped form from the file for ORDERS, which shows the
    // descriptions were read again after applying.
    EXPECT_EQ(doc.catalogDescriptions()
                  .find(descriptions::DescribedKind::Relation, "ORDERS")
                  .value_or("<none>"),
              "It's\\nhere")
        << "the catalogue's descriptions are read again";
}

// A missing object between two valid changes makes the apply fail after the first; the message and
// the unchanged CUSTOMER text show the whole batch was undone.
TEST_F(ApplyDescriptions, AFailureInTheMiddleChangesNothing) {
    writeIni("[CUSTOMER]\r\n_Description=Buyers\r\n[ORDERS]\r\n_Description=Orders\r\n");
    session::DocumentationSession doc;
    doc.open(params(), m_ini);
    auto changes = session::CompareDescriptions(doc, m_ini);
    ASSERT_EQ(changes.size(), 2u);
    // An object that vanished after the comparison.
    changes.insert(changes.begin() + 1, {"TABLE GONE", "", "x"});
    try {
        session::ApplyDescriptions(doc, changes, m_ini);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("The descriptions were not applied; nothing was changed."))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("GONE")) << e.message().toStdString();
    }
    EXPECT_EQ(velloran::testing::StoredDescription(doc.connection(), "CUSTOMER"), QByteArray("<null>")) << "the first one rolled back";
    // Both original changes are still pending afterwards.
    EXPECT_EQ(session::CompareDescriptions(doc, m_ini).size(), 2u);
}

}  // namespace
