#include "catalog/Metadata.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace velloran::catalog {

namespace {

// The reserved words of Firebird 3.0 (checked against the 3.0.11 engine: each
// of these is refused as a column name, the non-reserved keywords are not).
const QStringList& Firebird3Words() {
    static const QStringList kWords =
        QStringLiteral(
            "ADD ADMIN ALL ALTER AND ANY AS AT AVG BEGIN BETWEEN BIGINT BIT_LENGTH BLOB "
            "BOOLEAN BOTH BY CASE CAST CHAR CHAR_LENGTH CHARACTER CHARACTER_LENGTH CHECK "
            "CLOSE COLLATE COLUMN COMMIT CONNECT CONSTRAINT CORR COUNT COVAR_POP COVAR_SAMP "
            "CREATE CROSS CURRENT CURRENT_CONNECTION CURRENT_DATE CURRENT_ROLE CURRENT_TIME "
            "CURRENT_TIMESTAMP CURRENT_TRANSACTION CURRENT_USER CURSOR DATE DAY DEC DECIMAL "
            "DECLARE DEFAULT DELETE DELETING DETERMINISTIC DISCONNECT DISTINCT DOUBLE DROP "
            "ELSE END ESCAPE EXECUTE EXISTS EXTERNAL EXTRACT FALSE FETCH FILTER FLOAT FOR "
            "FOREIGN FROM FULL FUNCTION GDSCODE GLOBAL GRANT GROUP HAVING HOUR IN INDEX INNER "
            "INSENSITIVE INSERT INSERTING INT INTEGER INTO IS JOIN LEADING LEFT LIKE "
            "LOCALTIME LOCALTIMESTAMP LONG LOWER MAX MERGE MIN MINUTE MONTH NATIONAL NATURAL "
            "NCHAR NO NOT NULL NUMERIC OCTET_LENGTH OF OFFSET ON ONLY OPEN OR ORDER OUTER "
            "OVER PARAMETER PLAN POSITION POST_EVENT PRECISION PRIMARY PROCEDURE RDB$DB_KEY "
            "RDB$RECORD_VERSION REAL RECORD_VERSION RECREATE RECURSIVE REFERENCES REGR_AVGX "
            "REGR_AVGY REGR_COUNT REGR_INTERCEPT REGR_R2 REGR_SLOPE REGR_SXX REGR_SXY "
            "REGR_SYY RELEASE RETURN RETURNING_VALUES RETURNS REVOKE RIGHT ROLLBACK ROW "
            "ROW_COUNT ROWS SAVEPOINT SCROLL SECOND SELECT SENSITIVE SET SIMILAR SMALLINT "
            "SOME SQLCODE SQLSTATE START STDDEV_POP STDDEV_SAMP SUM TABLE THEN TIME TIMESTAMP "
            "TO TRAILING TRIGGER TRIM TRUE UNION UNIQUE UNKNOWN UPDATE UPDATING UPPER USER "
            "USING VALUE VALUES VAR_POP VAR_SAMP VARCHAR VARIABLE VARYING VIEW WHEN WHERE "
            "WHILE WITH YEAR")
            .split(QLatin1Char(' '));
    return kWords;
}

// The words Firebird 4.0 reserved besides Firebird 3.0's (checked against the 4.0.5 server:
// each of these is refused as a column alias; every other keyword Firebird 5 lists is not).
constexpr const char* kFirebird4Words =
    "BINARY DECFLOAT INT128 LATERAL LOCAL PUBLICATION RDB$ERROR RDB$GET_CONTEXT "
    "RDB$GET_TRANSACTION_CN RDB$ROLE_IN_USE RDB$SET_CONTEXT RDB$SYSTEM_PRIVILEGE RESETTING "
    "TIMEZONE_HOUR TIMEZONE_MINUTE UNBOUNDED VARBINARY WINDOW WITHOUT";

bool IsUpperLetter(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// Firebird's unquoted identifier: an ASCII letter, then letters, digits, "_" or "$".
// Lower-case letters count as needing quotes, since unquoted they would be folded.
bool IsRegularIdentifier(const QString& name) {
    if (name.isEmpty() || !IsUpperLetter(name.front())) return false;
    for (const QChar c : name) {
        const bool ok = IsUpperLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        c == QLatin1Char('_') || c == QLatin1Char('$');
        if (!ok) return false;
    }
    return true;
}

}  // namespace

ReservedWords::ReservedWords(const QStringList& words) {
    for (const QString& word : words) {
        m_words.insert(word.toUpper());
        m_longest = std::max(m_longest, word.size());
    }
}

const ReservedWords& ReservedWords::firebird3() {
    static const ReservedWords kWords(Firebird3Words());
    return kWords;
}

const ReservedWords& ReservedWords::firebird4() {
    static const ReservedWords kWords(Firebird3Words() +
                                      QString::fromLatin1(kFirebird4Words).split(QLatin1Char(' ')));
    return kWords;
}

bool ReservedWords::contains(const QString& word) const {
    return word.size() <= m_longest && m_words.contains(word.toUpper());
}

bool IsReservedWord(const QString& word) {
    return ReservedWords::firebird3().contains(word);
}

QString SqlIdentifier(const QString& name, const ReservedWords& words) {
    // A regular identifier is in upper case already, and most names are longer than any
    // reserved word: a large run asks for every column's.
    if (IsRegularIdentifier(name) && !words.containsUpper(name)) return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString UnquoteIdentifier(const QString& identifier) {
    // Unquoted, the server folds the identifier to upper case.
    if (identifier.size() < 2 || !identifier.startsWith(QLatin1Char('"')) ||
        !identifier.endsWith(QLatin1Char('"')))
        return identifier.toUpper();
    QString name = identifier.mid(1, identifier.size() - 2);
    name.replace(QLatin1String("\"\""), QLatin1String("\""));
    return name;
}

bool IdentifiersName(const QStringList& identifiers, const QString& name) {
    for (const QString& entry : identifiers) {
        if (UnquoteIdentifier(entry) == name) return true;
    }
    return false;
}

QString QualifiedIdentifier(const QString& schema, const QString& name,
                            const ReservedWords& words) {
    const QString identifier = SqlIdentifier(name, words);
    return schema.isEmpty() ? identifier
                            : SqlIdentifier(schema, words) + QLatin1Char('.') + identifier;
}

}  // namespace velloran::catalog
