#!/usr/bin/env python3
"""Builds a large fixture database for the benchmarks through the embedded engine.

    make-bench-db.py --tables N [--output DIR] [--sql-only]

Writes DIR/bench-N.fdb (DIR defaults to ./build/benchdata): N tables of 20
columns (every type family, two columns of user domains, a primary key, a
foreign key to another table, a unique column and an extra index; descriptions
on every table and on half the columns), N/5 stored procedures with input and
output parameters and descriptions, N/5 generators, N/10 domains with checks
and defaults, N/10 views, N/2 triggers (every other table, two events each),
N/10 stored functions, N/20 exceptions and N/100 packages of two routines, most of
them described. The same N always gives the same database. --sql-only prints the
script instead of running it.
"""

import argparse
import os
import subprocess
import sys
import time

# Statements between commits: DDL work is done at commit, and one huge
# transaction costs the engine far more memory than a few hundred statements.
COMMIT_EVERY = 200

# The table columns: name, declaration; AMOUNT and STATUS take user domains.
TABLE_COLUMNS = [
    ("ID", "INTEGER NOT NULL"),
    ("PARENT_ID", "INTEGER"),
    ("CODE", "VARCHAR(20) NOT NULL"),
    ("NAME", "VARCHAR(100)"),
    ("SHORT_NAME", "CHAR(10)"),
    ("QTY", "SMALLINT"),
    ("BIG_COUNT", "BIGINT"),
    ("PRICE", "NUMERIC(9,2)"),
    ("TOTAL", "NUMERIC(15,4)"),
    ("RATE", "DECIMAL(18,2)"),
    ("RATIO", "FLOAT"),
    ("MEASURE", "DOUBLE PRECISION"),
    ("BORN", "DATE"),
    ("OPENS", "TIME"),
    ("CREATED", "TIMESTAMP"),
    ("ACTIVE", "BOOLEAN"),
    ("NOTES", "BLOB SUB_TYPE TEXT"),
    ("PICTURE", "BLOB SUB_TYPE BINARY"),
    ("AMOUNT", None),
    ("STATUS", None),
]

# Domain kinds in turn: type, default, check (VALUE stands for the value).
DOMAIN_KINDS = [
    ("AMOUNT", "NUMERIC(15,2)", "DEFAULT 0", "CHECK (VALUE >= 0)"),
    ("STATUS", "SMALLINT", "DEFAULT 1 NOT NULL", "CHECK (VALUE BETWEEN 0 AND 9)"),
    ("CODE", "VARCHAR(30)", "DEFAULT ''", "CHECK (VALUE = UPPER(VALUE))"),
    ("DAY", "DATE", "DEFAULT CURRENT_DATE", "CHECK (VALUE >= DATE '2000-01-01')"),
    ("RATE", "DOUBLE PRECISION", "DEFAULT 1", "CHECK (VALUE > 0)"),
]


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def domain_name(k):
    return "D_%s_%05d" % (DOMAIN_KINDS[k % len(DOMAIN_KINDS)][0], k + 1)


def script(n, db_path):
    """Yields the isql script, statement by statement."""
    domains = max(len(DOMAIN_KINDS), n // 10)
    procedures = max(1, n // 5)
    generators = max(1, n // 5)
    # The domains of the two domain columns: kinds AMOUNT and STATUS only.
    amount_domains = [k for k in range(domains) if k % len(DOMAIN_KINDS) == 0]
    status_domains = [k for k in range(domains) if k % len(DOMAIN_KINDS) == 1]

    yield ("CREATE DATABASE %s USER 'SYSDBA' PAGE_SIZE 16384 "
           "DEFAULT CHARACTER SET UTF8;" % quote(db_path))
    yield "SET AUTODDL OFF;"

    count = 0

    def commit_now():
        nonlocal count
        count += 1
        return count % COMMIT_EVERY == 0

    for k in range(domains):
        word, type_, default, check = DOMAIN_KINDS[k % len(DOMAIN_KINDS)]
        name = domain_name(k)
        yield "CREATE DOMAIN %s AS %s %s %s;" % (name, type_, default, check)
        if k % 2 == 0:
            yield "COMMENT ON DOMAIN %s IS %s;" % (name, quote("%s values, kind %d" % (word.lower(), k)))
        if commit_now():
            yield "COMMIT;"
    yield "COMMIT;"

    def table(i):
        return "T_%05d" % i

    for i in range(1, n + 1):
        t = table(i)
        cols = []
        for name, decl in TABLE_COLUMNS:
            if name == "AMOUNT":
                decl = domain_name(amount_domains[i % len(amount_domains)])
            elif name == "STATUS":
                decl = domain_name(status_domains[i % len(status_domains)])
            cols.append("  %s %s" % (name, decl))
        cols.append("  CONSTRAINT PK_%s PRIMARY KEY (ID)" % t)
        cols.append("  CONSTRAINT UQ_%s_CODE UNIQUE (CODE)" % t)
        yield "CREATE TABLE %s (\n%s\n);" % (t, ",\n".join(cols))
        yield "CREATE INDEX IX_%s_NAME ON %s (NAME, CREATED);" % (t, t)
        yield "COMMENT ON TABLE %s IS %s;" % (
            t, quote("Table %d of the benchmark: orders, items and whatever else it holds" % i))
        for c, (name, _) in enumerate(TABLE_COLUMNS):
            if c % 2 == 0:
                yield "COMMENT ON COLUMN %s.%s IS %s;" % (
                    t, name, quote("The %s of a row of table %d" % (name.lower(), i)))
        if commit_now():
            yield "COMMIT;"
    yield "COMMIT;"

    # Foreign keys once every table exists: each table refers to the one before it
    # (the first to the last).
    for i in range(1, n + 1):
        parent = table(i - 1 if i > 1 else n)
        yield ("ALTER TABLE %s ADD CONSTRAINT FK_%s_PARENT FOREIGN KEY (PARENT_ID) "
               "REFERENCES %s (ID);" % (table(i), table(i), parent))
        if commit_now():
            yield "COMMIT;"
    yield "COMMIT;"

    yield "SET TERM ^ ;"
    for p in range(1, procedures + 1):
        name = "P_%05d" % p
        source = table((p * 5 - 1) % n + 1)
        yield ("CREATE PROCEDURE %s (ID_FROM INTEGER, NAME_LIKE VARCHAR(60), SINCE DATE)\n"
               "RETURNS (ROW_COUNT_OUT BIGINT, TOTAL_OUT NUMERIC(15,2), LAST_NAME VARCHAR(100))\n"
               "AS\nBEGIN\n"
               "  SELECT COUNT(*), SUM(TOTAL), MAX(NAME) FROM %s\n"
               "   WHERE ID >= :ID_FROM AND NAME LIKE :NAME_LIKE AND BORN >= :SINCE\n"
               "    INTO :ROW_COUNT_OUT, :TOTAL_OUT, :LAST_NAME;\n"
               "  SUSPEND;\nEND^" % (name, source))
        yield "COMMENT ON PROCEDURE %s IS %s^" % (name, quote("Sums table %s" % source))
        for param in ("ID_FROM", "NAME_LIKE", "ROW_COUNT_OUT", "TOTAL_OUT"):
            yield "COMMENT ON PARAMETER %s.%s IS %s^" % (
                name, param, quote("The %s of procedure %d" % (param.lower(), p)))
        if commit_now():
            yield "COMMIT^"
    yield "COMMIT^"
    yield "SET TERM ; ^"

    for g in range(1, generators + 1):
        name = "G_%05d" % g
        yield "CREATE SEQUENCE %s;" % name
        yield "ALTER SEQUENCE %s RESTART WITH %d;" % (name, g * 10)
        if g % 2 == 0:
            yield "COMMENT ON SEQUENCE %s IS %s;" % (name, quote("Keys of table %d" % g))
        if commit_now():
            yield "COMMIT;"
    yield "COMMIT;"

    yield from other_kinds(n, table, commit_now)


def other_kinds(n, table, commit_now):
    """Views, triggers, stored functions, exceptions and packages."""
    for v in range(1, max(1, n // 10) + 1):
        name = "V_%05d" % v
        yield ("CREATE VIEW %s (ID, CODE, NAME, TOTAL) AS\n"
               "  SELECT ID, CODE, NAME, TOTAL FROM %s\n"
               "   WHERE ACTIVE AND TOTAL > 0;" % (name, table((v * 10 - 1) % n + 1)))
        yield "COMMENT ON VIEW %s IS %s;" % (name, quote("Active rows of view %d" % v))
        if commit_now():
            yield "COMMIT;"
    yield "COMMIT;"

    for e in range(1, max(1, n // 20) + 1):
        name = "E_%05d" % e
        yield "CREATE EXCEPTION %s %s;" % (name, quote("Row @1 of table %d is out of range" % e))
        if e % 2 == 0:
            yield "COMMENT ON EXCEPTION %s IS %s;" % (name, quote("Raised by check %d" % e))
    yield "COMMIT;"

    yield "SET TERM ^ ;"
    for i in range(1, n + 1, 2):
        name = "TR_%s" % table(i)
        yield ("CREATE TRIGGER %s FOR %s ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
               "BEGIN\n"
               "  IF (NEW.QTY < 0) THEN NEW.QTY = 0;\n"
               "  NEW.CREATED = COALESCE(NEW.CREATED, CURRENT_TIMESTAMP);\n"
               "END^" % (name, table(i)))
        yield "COMMENT ON TRIGGER %s IS %s^" % (name, quote("Defaults of table %d" % i))
        if commit_now():
            yield "COMMIT^"
    yield "COMMIT^"

    for f in range(1, max(1, n // 10) + 1):
        name = "F_%05d" % f
        yield ("CREATE FUNCTION %s (ID_FROM INTEGER, FACTOR NUMERIC(9,2)) RETURNS NUMERIC(15,2)\n"
               "AS\nBEGIN\n"
               "  RETURN (SELECT SUM(TOTAL) FROM %s WHERE ID >= :ID_FROM) * :FACTOR;\n"
               "END^" % (name, table((f * 10 - 3) % n + 1)))
        yield "COMMENT ON FUNCTION %s IS %s^" % (name, quote("Scaled total %d" % f))
        yield "COMMENT ON FUNCTION PARAMETER %s.ID_FROM IS %s^" % (name, quote("First row"))
        if commit_now():
            yield "COMMIT^"
    yield "COMMIT^"

    for k in range(1, max(1, n // 100) + 1):
        name = "PK_%05d" % k
        source = table((k * 100 - 7) % n + 1)
        yield ("CREATE PACKAGE %s AS\nBEGIN\n"
               "  PROCEDURE ROW_COUNT_OF (SINCE DATE) RETURNS (ROWS_OUT BIGINT);\n"
               "  FUNCTION TOTAL_OF (ID_FROM INTEGER) RETURNS NUMERIC(15,2);\n"
               "END^" % name)
        yield ("CREATE PACKAGE BODY %s AS\nBEGIN\n"
               "  PROCEDURE ROW_COUNT_OF (SINCE DATE) RETURNS (ROWS_OUT BIGINT) AS\n"
               "  BEGIN\n"
               "    SELECT COUNT(*) FROM %s WHERE BORN >= :SINCE INTO :ROWS_OUT;\n"
               "    SUSPEND;\n"
               "  END\n"
               "  FUNCTION TOTAL_OF (ID_FROM INTEGER) RETURNS NUMERIC(15,2) AS\n"
               "  BEGIN\n"
               "    RETURN (SELECT SUM(TOTAL) FROM %s WHERE ID >= :ID_FROM);\n"
               "  END\n"
               "END^" % (name, source, source))
        yield "COMMENT ON PACKAGE %s IS %s^" % (name, quote("Figures of table %s" % source))
        yield "COMMENT ON PROCEDURE %s.ROW_COUNT_OF IS %s^" % (name, quote("Rows since a day"))
    yield "COMMIT^"
    yield "SET TERM ; ^"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tables", type=int, required=True)
    parser.add_argument("--output", default=os.path.join("build", "benchdata"))
    parser.add_argument("--sql-only", action="store_true")
    args = parser.parse_args()
    if args.tables < 1:
        parser.error("--tables must be at least 1")

    os.makedirs(args.output, exist_ok=True)
    db = os.path.abspath(os.path.join(args.output, "bench-%d.fdb" % args.tables))
    text = "\n".join(script(args.tables, db)) + "\n"
    if args.sql_only:
        sys.stdout.write(text)
        return 0
    if os.path.exists(db):
        os.remove(db)
    started = time.monotonic()
    log = db[:-4] + ".log"
    # The database is created first and its forced writes turned off: with them
    # every commit of the script waits for the disk many times over.
    create, rest = text.split("\n", 1)
    with open(log, "w") as out:
        rc = 0
        for command, stdin in ((["isql-fb", "-q", "-b", "-ch", "UTF8"], create + "\n"),
                               (["gfix", "-write", "async", db], ""),
                               (["isql-fb", "-q", "-b", "-ch", "UTF8", db], rest)):
            rc = subprocess.run(command, input=stdin.encode("utf-8"), stdout=out,
                                stderr=subprocess.STDOUT).returncode
            if rc != 0:
                break
    if rc != 0:
        sys.stderr.write("make-bench-db: isql-fb failed (%d), see %s\n" % (rc, log))
        if os.path.exists(db):
            os.remove(db)
        return 1
    print("make-bench-db: %s (%d tables) in %.1f s" % (db, args.tables, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
