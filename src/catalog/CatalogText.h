#pragma once

#include <QString>

// Fetching a text blob over a connection in another character set costs the engine
// a converted copy of the blob per row. Catalogue texts that fit are therefore read
// as VARCHAR, and only longer ones as blobs: ALIAS_TEXT holds the one, ALIAS the
// other; at most one of them is not NULL. Both come as the stored bytes (OCTETS, a
// binary blob), decoded by DecodeCatalogueText: the server's conversion from
// UNICODE_FSS mangles characters beyond the Basic Multilingual Plane.
#define VELLORAN_CATALOG_TEXT(expr, alias) VELLORAN_STORED_TEXT(expr, alias, "1000")
#define VELLORAN_STORED_TEXT(expr, alias, limit)                     \
    "case when octet_length(" expr ") <= " limit " then cast(" expr   \
    " as varchar(" limit ") character set OCTETS) end as " alias     \
    "_TEXT, "                                                        \
    "case when octet_length(" expr ") > " limit " then cast(" expr   \
    " as blob sub_type binary) end as " alias

// A source (a trigger's, a function's) the same way, with room for most sources: a blob
// costs the engine three calls more than its row, as much as the rest of the statement.
// SourceTextOf reads it as the connection would have given its text.
#define VELLORAN_SOURCE_TEXT(expr, alias) VELLORAN_STORED_TEXT(expr, alias, "8000")

// A catalogue name as its stored bytes: converting the catalogue's names to the
// connection's character set costs the engine a sixth of a large columns statement.
// NameOf reads them as the connection would have given them. 252 bytes hold the
// longest name of Firebird 4 (63 characters of UTF-8).
#define VELLORAN_STORED_NAME(expr, alias) \
    "cast(" expr " as varchar(252) character set OCTETS) as " alias
