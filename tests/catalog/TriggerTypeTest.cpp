/*
 * Checks DecodeTriggerType and FiringText against stored trigger type codes. Each code is decoded
 * into a TriggerFiring, its scope is compared, and the text FiringText builds from it is compared
 * with the CREATE TRIGGER wording.
 */
#include "catalog/ObjectKinds.h"

#include <gtest/gtest.h>

namespace velloran::catalog {
namespace {

// The codes are those Firebird 3 stored for the CREATE TRIGGER statements named.
TEST(TriggerType, DecodesEveryScope) {
    struct Case {
        const char* name;
        qint64 type;
        TriggerScope scope;
        const char* text;
    };
    // A table trigger's code can stand for several events at once: 17 reads as BEFORE INSERT OR
    // UPDATE. The DDL cases set 0x4000 plus one event bit. A bit the decoder has no word for, bit
    // 50 here, comes out as DDL EVENT followed by its bit number.
    const Case cases[] = {
        {"before insert", 1, TriggerScope::Table, "BEFORE INSERT"},
        {"after insert", 2, TriggerScope::Table, "AFTER INSERT"},
        {"before update", 3, TriggerScope::Table, "BEFORE UPDATE"},
        {"after delete", 6, TriggerScope::Table, "AFTER DELETE"},
        {"before insert or update", 17, TriggerScope::Table, "BEFORE INSERT OR UPDATE"},
        {"before insert or update or delete", 113, TriggerScope::Table,
         "BEFORE INSERT OR UPDATE OR DELETE"},
        {"after update or delete", 28, TriggerScope::Table, "AFTER UPDATE OR DELETE"},
        {"on connect", 8192, TriggerScope::Database, "ON CONNECT"},
        {"on transaction rollback", 8196, TriggerScope::Database, "ON TRANSACTION ROLLBACK"},
        {"after create table or drop table", 16395, TriggerScope::Ddl,
         "AFTER CREATE TABLE OR DROP TABLE"},
        {"before create exception (after the unused bits)", 0x4000 | (qint64(1) << 16),
         TriggerScope::Ddl, "BEFORE CREATE EXCEPTION"},
        {"before drop mapping", 0x4000 | (qint64(1) << 47), TriggerScope::Ddl,
         "BEFORE DROP MAPPING"},
        {"before any ddl statement", 9223372036854767614LL, TriggerScope::Ddl,
         "BEFORE ANY DDL STATEMENT"},
        {"after any ddl statement", 9223372036854767615LL, TriggerScope::Ddl,
         "AFTER ANY DDL STATEMENT"},
        {"an event this version does not know", 0x4000 | (qint64(1) << 50), TriggerScope::Ddl,
         "BEFORE DDL EVENT 50"},
    };
    // The scope and the text are both checked, so a code decoded under the wrong scope fails even
    // when its text is right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TriggerFiring firing = DecodeTriggerType(c.type);
        EXPECT_EQ(firing.scope, c.scope);
        EXPECT_EQ(FiringText(firing).toStdString(), c.text);
    }
}

}  // namespace
}  // namespace velloran::catalog
