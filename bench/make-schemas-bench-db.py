#!/usr/bin/env python3
"""Prints the script of a Firebird 6 database of N tables spread over three schemas.

    make-schemas-bench-db.py --tables N --database CONNECT-STRING --password PASSWORD

PUBLIC, SALES and HR take a third of the tables each, the same names in each schema:
eight columns (one of the schema's own domain), a primary key, a foreign key to the
table before in the same schema, an extra index, a CHECK on every fifth table, a
trigger on every tenth, descriptions on the table and two columns. Feed it to the
Firebird 6 server's isql (bench/README.md shows how).
"""

import argparse

SCHEMAS = ["PUBLIC", "SALES", "HR"]
COMMIT_EVERY = 200


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tables", type=int, required=True)
    parser.add_argument("--database", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()
    out = [f"create database '{args.database}' user 'SYSDBA' password '{args.password}'"
           " default character set UTF8;",
           "create schema SALES;", "create schema HR;"]
    for s in SCHEMAS:
        out.append(f"create domain {s}.D_AMOUNT as numeric(12, 2) default 0 check (value >= 0);")
    out.append("commit;")
    statements = 0
    for n in range(args.tables):
        s = SCHEMAS[n % 3]
        i = n // 3
        t = f"{s}.T_{i:04d}"
        ref = f", PARENT_ID integer references {s}.T_{i - 1:04d} (ID)" if i > 0 else \
            ", PARENT_ID integer"
        out.append(f"create table {t} (ID integer not null primary key{ref},"
                   " CODE varchar(20) not null, NAME varchar(100), AMOUNT "
                   f"{s}.D_AMOUNT, CREATED timestamp, NOTE blob sub_type text, QTY smallint"
                   + (", constraint CK_T_%04d check (QTY >= 0)" % i if i % 5 == 0 else "")
                   + ");")
        out.append(f"create index {s}.IX_T_{i:04d} on {t} (CODE);")
        out.append(f"comment on table {t} is 'table {i} of {s}';")
        out.append(f"comment on column {t}.CODE is 'code of {i}';")
        out.append(f"comment on column {t}.AMOUNT is 'amount of {i}';")
        if i % 10 == 0:
            out.append("set term ^;")
            out.append(f"create trigger {s}.TR_T_{i:04d} for {t} before insert as begin end^")
            out.append("set term ;^")
        statements += 1
        if statements % COMMIT_EVERY == 0:
            out.append("commit;")
    out.append("commit;")
    print("\n".join(out))


if __name__ == "__main__":
    main()
